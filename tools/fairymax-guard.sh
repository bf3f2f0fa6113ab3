#!/usr/bin/env bash
# Runs Fairy-Max behind a filter that drops the XBoard commands it does not know.
#
# Fairy-Max 5.0b (Debian) answers such a command with "Error (unknown command)" and then, about
# every other time, dies of a segmentation fault. In an engine-engine match xboard sends several
# of them: "computer" before each game, "result" after each game it ends itself, "draw" when the
# opponent offers one. Without the filter a match loses games to the opponent's crashes.
#
#   tools/fairymax-guard.sh [/usr/games/fairymax [ARGS...]]
set -u

# xboard interrupts its engines with SIGINT; Fairy-Max ignores it, and its filter must too
# (an ignored signal stays ignored in the engine started below).
trap '' INT

engine=${1:-/usr/games/fairymax}
[ $# -gt 0 ] && shift

while IFS= read -r line; do
    case "${line%% *}" in
        computer | result | draw | name | rating | ics | bk | cores | egtpath | .) continue ;;
    esac
    printf '%s\n' "$line"
done | "$engine" "$@"
