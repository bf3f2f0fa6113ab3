#!/usr/bin/env bash
# Runs Fairy-Max behind a filter that drops the XBoard commands it does not know.
#
# Fairy-Max 5.0b (Debian) answers such a command with "Error (unknown command)" and then, about
# every other time, dies of a segmentation fault. In an engine-engine match xboard sends several
# of them: "computer" before each game, "result" after each game it ends itself, "draw" when the
# opponent offers one. Without the filter a match loses games to the opponent's crashes.
#
#   tools/xboard/fairymax-guard.sh [/usr/games/fairymax [ARGS...]]
set -u

# xboard interrupts its engines with SIGINT; Fairy-Max ignores it, and its filter must too
# (an ignored signal stays ignored in the engine started below).
trap '' INT

engine=${1:-/usr/games/fairymax}
[ $# -gt 0 ] && shift

# Edit mode (the way to set up a position for an engine without setboard) has words of its
# own and ends with "."; outside it, "." is a status request Fairy-Max does not know.
editing=0
while IFS= read -r line; do
    word=${line%% *}
    if [ "$editing" = 1 ]; then
        [ "$word" = . ] && editing=0
    else
        case "$word" in
            computer | result | draw | name | rating | ics | bk | cores | egtpath | .) continue ;;
            edit) editing=1 ;;
        esac
    fi
    printf '%s\n' "$line"
done | "$engine" "$@"
