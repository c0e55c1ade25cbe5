#!/usr/bin/env bash
# A player's hands on the headless game, for playing a scene from its screenshots alone: each
# step replays the whole session so far on the headless backend (the game is deterministic)
# and writes the screen as it is now, 540x960, where one screen point is two game pixels.
#
#   scripts/play-by-eye.sh new SCENE            start SCENE afresh (6 s pass for its opening)
#   scripts/play-by-eye.sh tap X Y [SECONDS]    tap the screen point X Y (0-539, 0-959), then let
#                                               SECONDS pass (default 2)
#   scripts/play-by-eye.sh wait SECONDS         let time pass
#   scripts/play-by-eye.sh look                 the screen now
#
# Each step prints the path of its PNG. The session lives in $PLAY_BY_EYE_DIR (default
# /tmp/play-by-eye); the game is build/bin/escape of this checkout.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$root/build/bin/escape"
dir="${PLAY_BY_EYE_DIR:-/tmp/play-by-eye}"
session="$dir/session.play"
mkdir -p "$dir/shots"
case "${1:-}" in
  new)
    printf 'scene %s\nrun 6\n' "${2:?usage: new SCENE}" > "$session"
    rm -f "$dir"/shots/*.png
    ;;
  tap)
    [ -e "$session" ] || { echo "no session: start one with 'new SCENE'" >&2; exit 2; }
    printf 'tap-at %d %d\nrun %s\n' $(( ${2:?x} * 2 )) $(( ${3:?y} * 2 )) "${4:-2}" >> "$session"
    ;;
  wait)
    [ -e "$session" ] || { echo "no session: start one with 'new SCENE'" >&2; exit 2; }
    printf 'run %s\n' "${2:?seconds}" >> "$session"
    ;;
  look) [ -e "$session" ] || { echo "no session: start one with 'new SCENE'" >&2; exit 2; } ;;
  *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
shot="$dir/shots/step$(printf %03d "$(ls "$dir/shots" | wc -l)").png"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
{ cat "$session"; echo "screenshot $shot 540x960"; } > "$dir/run.play"
if ! "$game" --headless --data-dir "$data" --set log.stderr_level=error --script "$dir/run.play" \
    > "$dir/last.log" 2>&1; then
  tail -3 "$dir/last.log" >&2
fi
echo "$shot"
