#!/usr/bin/env bash
# Runs korvalen-bench and then Stockfish (one thread, `go depth N`) on the same positions, and
# prints both rates. Usage: tools/bench/speed-against-stockfish.sh [BENCH_DEPTH] [STOCKFISH_DEPTH]
set -euo pipefail
if [ "${1:-}" = --help ]; then
    cat <<'EOF'
usage: tools/bench/speed-against-stockfish.sh [BENCH_DEPTH] [STOCKFISH_DEPTH]
  BENCH_DEPTH       the classic search's depth of build/korvalen-bench (default 6)
  STOCKFISH_DEPTH   Stockfish's `go depth` on each bench position (default 16); $STOCKFISH
                    names another Stockfish than /usr/games/stockfish
EOF
    exit 0
fi
cd "$(dirname "$0")/../.."
bench=./build/korvalen-bench
stockfish=${STOCKFISH:-/usr/games/stockfish}
depth=${1:-6}
sfdepth=${2:-16}

"$bench" "$depth"

coproc SF { "$stockfish"; }
printf 'uci\nsetoption name Threads value 1\nisready\n' >&"${SF[1]}"
total_nodes=0
total_ms=0
while read -r fen; do
    printf 'ucinewgame\nposition fen %s\ngo depth %s\n' "$fen" "$sfdepth" >&"${SF[1]}"
    last=""
    while read -r line <&"${SF[0]}"; do
        case $line in
            bestmove*) break ;;
            *" nodes "*" time "*) last=$line ;;
        esac
    done
    total_nodes=$((total_nodes + $(sed -E 's/.* nodes ([0-9]+).*/\1/' <<<"$last")))
    total_ms=$((total_ms + $(sed -E 's/.* time ([0-9]+).*/\1/' <<<"$last")))
done < <("$bench" --fens)
echo quit >&"${SF[1]}"
wait
echo "Stockfish depth $sfdepth: $total_nodes nodes in $total_ms ms," \
    "$((total_nodes * 1000 / (total_ms > 0 ? total_ms : 1))) nodes/s"
