#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for a while, from its committed seeds, and fails when
# one of them finds a crash, a sanitizer report, a leak or an input that hangs.
#   tests/fuzz/run.sh BUILD_DIR SECONDS_PER_HARNESS [HARNESSES AT ONCE]
# FUZZ_HARNESSES may name the harnesses to run (all by default).
# Each harness keeps what it finds in BUILD_DIR/fuzz-runs/NAME: corpus/ (grown from the seeds,
# so that a later run goes on from there), artifacts/ (the inputs of findings) and log.
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
parallel=${3:-1}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
read -ra harnesses <<<"${FUZZ_HARNESSES:-fen move_text uci xboard2 xboard1 console book polyglot pgn tablebase}"

run_one() {
    local name=$1 dir="$build/fuzz-runs/$1"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    # From a folder of its own: a session looks for its book in the working folder, and the
    # console finds none there either. No names of newly covered functions: libFuzzer asks the
    # symbolizer for them over a pipe, which now and then broke on a fresh corpus and left an
    # "LLVM ERROR" in a log of a clean run.
    (cd "$dir" && "$build/fuzz/fuzz-$name" -max_total_time="$seconds" -timeout=25 \
        -rss_limit_mb=2560 -max_len=16384 -print_final_stats=1 -print_funcs=0 \
        -artifact_prefix="$dir/artifacts/" corpus "$seeds/$name" </dev/null >log 2>&1)
    local status=$?
    local done execs
    done=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$dir/log" | tail -1)
    execs=$(sed -n 's/^stat::number_of_executed_units: //p' "$dir/log")
    if [ $status -ne 0 ] || grep -qE 'ERROR: |runtime error:' "$dir/log"; then
        echo "FAIL $name (status $status): see $dir/log"
        grep -E 'ERROR: |runtime error:|SUMMARY|Test unit written' "$dir/log" | head -5
        return 1
    fi
    echo "ok   $name: ${execs:-?} runs; ${done#*cov: }" | sed 's/ exec\/s.*//; s/ ft:/ cov, ft:/'
}
export -f run_one
export build seconds seeds

printf '%s\n' "${harnesses[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'
