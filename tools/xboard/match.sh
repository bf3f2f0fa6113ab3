#!/usr/bin/env bash
# Plays a match under Debian's xboard in match mode, in a virtual display (xvfb-run), and
# summarises the PGN it saves: results, and every forfeit, illegal move, time loss or crash.
#
#   tools/xboard/match.sh                        # KorVALEN vs Fairy-Max, 10 games, 40 moves/1 min
#   tools/xboard/match.sh --games 10 --tc 2 --inc 1
#   tools/xboard/match.sh --first /usr/games/fairymax --first-dir /tmp --games 2
#   tools/xboard/match.sh --second /usr/games/stockfish --second-uci \
#       --second-options "UCI_LimitStrength=1,UCI_Elo=1500"
#
# Exit status: 0 when every game ended on the board (mate, draw, resignation, adjudication),
# 1 when a game ended by a forfeit or crash, was left unfinished or the match did not complete,
# 2 for a usage error.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: tools/xboard/match.sh [options] [-- extra xboard options]
  --games N             games, colours alternating, first engine White in odd games (default 10)
  --tc MIN[:SEC]        time per session or base time (default 1)
  --mps N               moves per session (default 40; ignored with --inc)
  --inc SEC             increment per move: Fischer clock instead of sessions
  --first CMD           first engine (default: $PWD/build/korvalen)
  --first-dir DIR       its working directory (default: $PWD, where data/book is found)
  --first-uci           the first engine speaks UCI: run it through polyglot
  --first-options S     xboard -firstOptions, e.g. "UCI_Elo=1500,UCI_LimitStrength=1"
  --second CMD          second engine (default: /usr/games/fairymax)
  --second-dir DIR      its working directory (default: $PWD)
  --second-uci, --second-options S   as for the first engine
  --out DIR             where games.pgn, xboard.debug, xboard.log and xboard's settings file
                        (xboard.settings) go (default: a new temp dir)
  --timeout SEC         wall-clock limit for the whole match (default: from games and clock)
  --no-guard            run fairymax as it is, without the filter of fairymax-guard.sh
  --summarize PGN [N [DEBUG]]  only summarise a finished match: its PGN, the number of games
                        meant to be played and xboard's debug file
EOF
}

# One line per game and the totals, from xboard's PGN and its debug file; the first engine plays
# White in odd rounds. xboard saves no game in which no move was made (an engine that never
# moves and loses on time, say), so such games are taken from the "result" lines of the debug
# file. Arguments: the PGN, the number of games meant to be played, xboard's exit status, the
# debug file (optional).
summarize() {
    awk -v pgn="$1" -v games="$2" -v xboard_status="$3" '
function classify(result, reason) {
    if (result == "*" || result == "") return "unfinished"
    if (reason ~ /on time|flag fell/) return "time loss"
    if (reason ~ /[Ii]llegal|[Ff]orfeit|[Ff]alse .*claim|invalid move/) return "illegal move or false claim"
    if (reason ~ /exited|[Ee]rror|crash|xboard exit|unexpected/) return "crash"
    return "normal"
}
function report(round, white, black, result, reason, moves, note,    first_white, winner, kind, culprit, flag) {
    first_white = (round % 2 == 1)
    winner = ""
    if (result == "1-0") winner = first_white ? "first" : "second"
    if (result == "0-1") winner = first_white ? "second" : "first"
    if (winner == "first") score1 += 1
    if (winner == "second") score2 += 1
    if (result == "1/2-1/2") { score1 += 0.5; score2 += 0.5; draws++ }
    played++
    flag = ""
    kind = classify(result, reason)
    if (kind != "normal") {
        # The loser of a decided game is to blame; nobody is for an unfinished one.
        culprit = winner == "first" ? "second" : winner == "second" ? "first" : ""
        problems++
        blame[culprit]++
        kinds[kind]++
        flag = "  <== " toupper(kind) (culprit == "" ? "" : " by the " culprit " engine")
    }
    line[round] = sprintf("Game %s: %s (%s) - %s (%s) %s {%s} [%d moves]%s%s", round, white, \
        (first_white ? "first" : "second"), black, (first_white ? "second" : "first"), result, reason, \
        moves, note, flag)
    if (round > last) last = round
}
function flush_game(    text, body, result, reason, moves, rest, n) {
    if (round == "") return
    text = movetext
    body = text
    result = ""
    if (match(text, /(1-0|0-1|1\/2-1\/2|\*)[ \t]*$/)) {
        result = substr(text, RSTART, RLENGTH)
        body = substr(text, 1, RSTART - 1)
        gsub(/[ \t]+$/, "", result)
    }
    reason = ""
    if (match(body, /\{[^{}]*\}[ \t]*$/)) {
        reason = substr(body, RSTART + 1, RLENGTH - 1)
        sub(/\}[ \t]*$/, "", reason)
    }
    moves = 0
    rest = body
    gsub(/\{[^{}]*\}/, "", rest)
    while (match(rest, /[0-9]+\./)) {
        n = substr(rest, RSTART, RLENGTH - 1) + 0
        if (n > moves) moves = n
        rest = substr(rest, RSTART + RLENGTH)
    }
    if (round % 2 == 1) { first_name = white; second_name = black } else { first_name = black; second_name = white }
    saved[round] = 1
    report(round, white, black, result, reason, moves, "")
    round = ""
    movetext = ""
}
FILENAME == pgn && /^\[Event / { flush_game() }
FILENAME == pgn && /^\[Round "/ { round = $0; gsub(/^\[Round "|"\]$/, "", round); round += 0 }
FILENAME == pgn && /^\[White "/ { white = $0; gsub(/^\[White "|"\]$/, "", white) }
FILENAME == pgn && /^\[Black "/ { black = $0; gsub(/^\[Black "|"\]$/, "", black) }
FILENAME == pgn && /^\[/ { next }
FILENAME == pgn { movetext = movetext " " $0; next }
# The debug file: "New game (N): ..." and then, when it ends, ">first : result 0-1 {reason}".
/New game \([0-9]+\)/ { match($0, /\([0-9]+\)/); current = substr($0, RSTART + 1, RLENGTH - 2) + 0 }
current != "" && / >(first|second) *: result / {
    rest = substr($0, index($0, ": result ") + 9)
    split(rest, words, " ")
    why = rest
    sub(/^[^{]*\{/, "", why)
    sub(/\}[ \t]*$/, "", why)
    if (!(current in ended)) {
        ended[current] = words[1]
        ended_reason[current] = why
    } else if (why != ended_reason[current] && !((current, why) in after)) {
        # An engine that dies between games: xboard ends the match with this reason.
        after[current, why] = 1
        culprit = why ~ /first chess program/ ? "first" : why ~ /second chess program/ ? "second" : ""
        problems++
        blame[culprit]++
        kinds["crash"]++
        between[current] = between[current] sprintf("After game %d: {%s}  <== CRASH%s\n", current, why, \
            culprit == "" ? "" : " by the " culprit " engine")
    }
}
END {
    flush_game()
    if (first_name == "") { first_name = "first engine"; second_name = "second engine" }
    for (n = 1; n <= games; n++) {
        if (!(n in saved) && (n in ended)) {
            white = n % 2 == 1 ? first_name : second_name
            black = n % 2 == 1 ? second_name : first_name
            report(n, white, black, ended[n], ended_reason[n], 0, " (only in the debug file: xboard saves no game without a move)")
        }
    }
    for (n = 1; n <= last || n in between; n++) {
        if (n in line) print line[n]
        if (n in between) printf "%s", between[n]
    }
    printf "Score: first (%s) %s - second (%s) %s in %d games, %d draws\n", first_name, score1 + 0, \
        second_name, score2 + 0, played, draws + 0
    if (problems + 0 == 0) print "Forfeits, illegal moves, time losses, crashes: none"
    else {
        list = ""
        for (k in kinds) list = list (list == "" ? "" : ", ") kinds[k] " " k
        printf "Forfeits, illegal moves, time losses, crashes: %d (%s); first engine %d, second engine %d\n", \
            problems, list, blame["first"] + 0, blame["second"] + 0
    }
    if (played < games) printf "Match incomplete: %d of %d games played%s\n", played, games, \
        xboard_status == "" ? "" : " (xboard exit status " xboard_status ")"
    exit (problems + 0 > 0 || played < games) ? 1 : 0
}' "$1" "${4:-/dev/null}"
}

games=10
tc=1
mps=40
inc=""
first="$PWD/build/korvalen"
first_dir="$PWD"
first_uci=0
first_options=""
second=/usr/games/fairymax
second_dir="$PWD"
second_uci=0
second_options=""
out=""
timeout_s=""
use_guard=1
extra=()

need_value() {
    if [ $# -lt 2 ] || [ -z "$2" ]; then
        echo "xboard/match.sh: $1 needs a value" >&2
        usage >&2
        exit 2
    fi
}

while [ $# -gt 0 ]; do
    case "$1" in
        --games) need_value "$@"; games=$2; shift 2 ;;
        --tc) need_value "$@"; tc=$2; shift 2 ;;
        --mps) need_value "$@"; mps=$2; shift 2 ;;
        --inc) need_value "$@"; inc=$2; shift 2 ;;
        --first) need_value "$@"; first=$2; shift 2 ;;
        --first-dir) need_value "$@"; first_dir=$2; shift 2 ;;
        --first-uci) first_uci=1; shift ;;
        --first-options) need_value "$@"; first_options=$2; shift 2 ;;
        --second) need_value "$@"; second=$2; shift 2 ;;
        --second-dir) need_value "$@"; second_dir=$2; shift 2 ;;
        --second-uci) second_uci=1; shift ;;
        --second-options) need_value "$@"; second_options=$2; shift 2 ;;
        --out) need_value "$@"; out=$2; shift 2 ;;
        --timeout) need_value "$@"; timeout_s=$2; shift 2 ;;
        --no-guard) use_guard=0; shift ;;
        --summarize) need_value "$@"; summarize "$2" "${3:-0}" "" "${4:-}"; exit ;;
        -h | --help) usage; exit 0 ;;
        --) shift; extra=("$@"); break ;;
        *) echo "xboard/match.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done

case "$games" in '' | *[!0-9]* | 0) echo "xboard/match.sh: --games needs a positive number" >&2; exit 2 ;; esac
if ! [[ "$tc" =~ ^[0-9]+(:[0-9]{1,2})?$ ]]; then
    echo "xboard/match.sh: --tc needs MINUTES or MINUTES:SECONDS" >&2
    exit 2
fi
if [ -n "$inc" ] && ! [[ "$inc" =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
    echo "xboard/match.sh: --inc needs a number of seconds" >&2
    exit 2
fi

export PATH="/usr/games:$PATH" # xboard starts polyglot (and often engines) by name
for tool in xboard xvfb-run timeout setsid; do
    if ! command -v "$tool" >/dev/null; then
        echo "xboard/match.sh: $tool is missing (apt-get install xboard xvfb)" >&2
        exit 2
    fi
done
for engine in "$first" "$second"; do
    program=${engine%% *}
    if ! command -v "$program" >/dev/null; then
        echo "xboard/match.sh: engine $program not found" >&2
        exit 2
    fi
done
if [ "$first_uci" = 1 ] || [ "$second_uci" = 1 ]; then
    command -v polyglot >/dev/null || { echo "xboard/match.sh: polyglot is missing" >&2; exit 2; }
fi

if [ -z "$out" ]; then
    out=$(mktemp -d "${TMPDIR:-/tmp}/xboard-match.XXXXXX")
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
pgn="$out/games.pgn"
debug="$out/xboard.debug"
rm -f "$pgn" "$debug"
# Settings of the match's own, so that a person's saved settings (~/.xboardrc, or an earlier
# run's) neither change how the match is played nor are changed by it. xboard finds ~/.xboardrc
# by the password database, not by HOME, and is told to read it by its master settings file
# (/etc/xboard/xboard.conf in Debian) before it reads any argument: where user namespaces allow
# it, the match runs with that file replaced by its own; elsewhere xboard reads ~/.xboardrc and
# the arguments below override it. It never writes it: saving goes to the match's file, and is off.
settings="$out/xboard.settings"
: >"$settings"
master=/etc/xboard/xboard.conf
isolate=()
if [ -f "$master" ] && unshare --mount --map-root-user true 2>/dev/null; then
    isolate=(unshare --mount --map-root-user sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"'
        sh "$settings" "$master")
else
    echo "xboard/match.sh: no user namespace here: xboard reads ~/.xboardrc, the match's options override it" >&2
fi
# The engines' home: some keep files there (Sjeng its ~/.sjeng).
home="$out/home"
mkdir -p "$home"

# The session's base time in seconds, for the default wall-clock limit.
if [[ "$tc" == *:* ]]; then
    base_s=$((10#${tc%%:*} * 60 + 10#${tc##*:}))
else
    base_s=$((10#$tc * 60))
fi
if [ -z "$timeout_s" ]; then
    # Generous: both sides using four sessions (or the base and 150 increments) per game.
    inc_whole=${inc%%.*}
    per_game=$((2 * (base_s * 4 + 150 * (${inc_whole:-0} + 1)) + 60))
    timeout_s=$((games * per_game + 60))
fi

clock=(-tc "$tc")
if [ -n "$inc" ]; then clock+=(-inc "$inc"); else clock+=(-mps "$mps"); fi

# Fairy-Max crashes on XBoard commands it does not know, and xboard sends some in every match:
# it runs behind a filter that drops them (see fairymax-guard.sh), unless --no-guard.
guard="$(cd "$(dirname "$0")" && pwd)/fairymax-guard.sh"
guarded() {
    local command=$1
    if [ "$use_guard" = 1 ] && [ "$(basename "${command%% *}")" = fairymax ]; then
        command="$guard $command"
    fi
    printf '%s' "$command"
}

engine_args() { # which(first|second) command dir uci options
    local which=$1 command dir=$3 uci=$4 options=$5 short=${1:0:1}
    command=$(guarded "$2")
    local args=("-${short}cp" "$command" "-${short}d" "$dir")
    [ "$uci" = 1 ] && args+=("-${short}UCI")
    [ -n "$options" ] && args+=("-${which}Options" "$options")
    printf '%s\0' "${args[@]}"
}
mapfile -d '' first_args < <(engine_args first "$first" "$first_dir" "$first_uci" "$first_options")
mapfile -d '' second_args < <(engine_args second "$second" "$second_dir" "$second_uci" "$second_options")

xboard_cmd=(
    xboard "${first_args[@]}" "${second_args[@]}"
    -mg "$games" "${clock[@]}"
    -sgf "$pgn"
    -xexit             # no dialog at the end: leave when the match is over
    -xponder           # with pondering on, two engines can stall a match after the first go
    -autoflag          # without it a side whose clock has run out plays on and never loses
    -debug -nameOfDebugFile "$debug"
    -settingsFile "$settings" -saveSettingsFile "$settings"
    -saveSettingsOnExit false
    -soundProgram ""
    "${extra[@]}"
)

echo "xboard match: $games games, ${clock[*]}, first: $first, second: $second"
echo "output in $out (games.pgn, xboard.debug, xboard.log, xboard.settings), limit ${timeout_s}s"

# The match runs in a session of its own, so that every process it starts (Xvfb, xboard, the
# engines, polyglot's engine) is in one process group that can be ended as a whole.
setsid timeout -k 10 "$timeout_s" "${isolate[@]}" env HOME="$home" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "${xboard_cmd[@]}" >"$out/xboard.log" 2>&1 &
group=$!
watchdog=""

end_group() {
    [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null
    kill -TERM -- "-$group" 2>/dev/null || return 0
    for _ in 1 2 3 4 5; do
        pgrep -g "$group" >/dev/null || return 0
        sleep 1
    done
    kill -KILL -- "-$group" 2>/dev/null || true
}
trap 'end_group; exit 130' INT TERM
trap 'end_group' EXIT

# xboard talks to its engines at least once a move, and every line goes to the debug file. When
# an engine dies between games xboard can wait for its answer for ever: a debug file that stays
# unchanged for longer than any move may take means the match has stalled.
stall_s=$((2 * base_s + 120))
(
    while sleep 5; do
        [ -f "$debug" ] || continue
        if [ $(($(date +%s) - $(stat -c %Y "$debug"))) -gt "$stall_s" ]; then
            echo "xboard/match.sh: no engine traffic for ${stall_s}s: the match stalled and was stopped" >&2
            kill -TERM -- "-$group" 2>/dev/null
            exit 0
        fi
    done
) &
watchdog=$!

status=0
wait "$group" || status=$?
kill "$watchdog" 2>/dev/null || true
watchdog=""
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "xboard/match.sh: the match did not finish within ${timeout_s}s and was stopped" >&2
fi
# xvfb-run stops its X server as it leaves; give it a moment before calling anything a leftover.
for _ in 1 2 3; do
    pgrep -g "$group" >/dev/null || break
    sleep 1
done
if left=$(pgrep -g "$group" -l); then
    echo "xboard/match.sh: still running after xboard ended, now stopped: ${left//$'\n'/, }" >&2
fi
end_group

if [ ! -s "$pgn" ]; then
    echo "xboard/match.sh: xboard saved no game (exit status $status); see $out/xboard.log" >&2
    : >"$pgn"
fi
[ -f "$debug" ] || : >"$debug"

summarize "$pgn" "$games" "$status" "$debug" && summary=0 || summary=$?
echo "Games: $pgn   Debug: $debug"
exit "$summary"
