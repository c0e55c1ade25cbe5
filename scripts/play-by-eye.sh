#!/usr/bin/env bash
# A player's hands on the headless game, one move at a time, for playing a scene from its
# screenshots alone. Each step adds a move to the session and replays it whole through
# scripts/screen-play.sh (the game is deterministic), then names the screen as it is now:
# 540x960, where one screen point is two game pixels.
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
dir="${PLAY_BY_EYE_DIR:-/tmp/play-by-eye}"
moves="$dir/moves.txt"
mkdir -p "$dir/shots"
need_session() { [ -e "$moves" ] || { echo "no session: start one with 'new SCENE'" >&2; exit 2; }; }
case "${1:-}" in
  new)
    echo "${2:?usage: new SCENE}" > "$dir/scene"
    : > "$moves"
    rm -f "$dir"/shots/*.png ;;
  tap) need_session; move="tap ${2:?x} ${3:?y} ${4:-2}" ;;
  wait) need_session; move="wait ${2:?seconds}" ;;
  look) need_session; move="" ;;
  *) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
# A move the replay refuses is not kept, so the session stays playable.
{ cat "$moves"; [ -z "${move:-}" ] || echo "$move"; } > "$moves.next"
"$root/scripts/screen-play.sh" --scene "$(cat "$dir/scene")" "$moves.next" "$dir/replay" > /dev/null
mv "$moves.next" "$moves"
shot="$dir/shots/step$(printf %03d "$(ls "$dir/shots" | wc -l)").png"
cp "$dir/replay/$(ls "$dir/replay" | tail -1)" "$shot"
echo "$shot"
