#!/usr/bin/env bash
# Compares `korvalen-perft --divide` with Stockfish's `go perft` move by move on positions
# that exercise promotions, en-passant pins, castling through check and discovered checks.
# Usage: tools/perft/check-against-stockfish.sh [PERFT_BINARY [STOCKFISH_BINARY]]
set -euo pipefail
if [ "${1:-}" = --help ]; then
    cat <<'EOF'
usage: tools/perft/check-against-stockfish.sh [PERFT_BINARY [STOCKFISH_BINARY]]
  PERFT_BINARY      korvalen-perft (default ./build/korvalen-perft)
  STOCKFISH_BINARY  Stockfish (default: stockfish on the PATH, else /usr/games/stockfish)
A line per position, "same" or "DIFFER" with the moves whose counts differ; status 1 when
any position differs.
EOF
    exit 0
fi
perft=${1:-./build/korvalen-perft}
stockfish=${2:-$(command -v stockfish || echo /usr/games/stockfish)}

positions=(
    "5|n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"
    "6|8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1"
    "6|8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1"
    "6|3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1"
    "6|8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1"
    "4|r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1"
    "4|r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1"
    "6|5k2/8/8/8/8/8/8/4K2R w K - 0 1"
    "6|3k4/8/8/8/8/8/8/R3K3 w Q - 0 1"
    "6|2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1"
    "5|8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1"
    "6|4k3/1P6/8/8/8/8/K7/8 w - - 0 1"
    "6|K1k5/8/P7/8/8/8/8/8 w - - 0 1"
    "5|r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
    "4|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "5|rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"
)

failures=0
for entry in "${positions[@]}"; do
    depth=${entry%%|*}
    fen=${entry#*|}
    ours=$("$perft" --divide "$depth" "$fen" 2>/dev/null | grep -E '^[a-h][1-8][a-h][1-8][qrbn]?: ' | sort)
    theirs=$(printf 'position fen %s\ngo perft %s\nquit\n' "$fen" "$depth" | "$stockfish" |
        grep -E '^[a-h][1-8][a-h][1-8][qrbn]?: ' | sort)
    if [ "$ours" == "$theirs" ]; then
        echo "same   depth $depth  $(echo "$ours" | wc -l) moves  $fen"
    else
        echo "DIFFER depth $depth  $fen"
        diff <(echo "$ours") <(echo "$theirs") || true
        failures=$((failures + 1))
    fi
done
echo "$failures positions differ"
[ "$failures" -eq 0 ]
