#!/usr/bin/env bash
# Plays one script the way a player with other reading habits would, with a data folder of its
# own:
#   instant       the text speed setting at "Instant": every line shows whole at once
#   fast_forward  the script once to read every line, then again with fast-forward held and
#                 without the script's taps of the tap button and its dialogue expectations:
#                 fast-forward reads on (and closes the texts) by itself, so every line's
#                 gimmick code must still act for the play-through to reach its end
set -euo pipefail
bin="$1"; tool="$2"; play="$3"; variant="$4"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
case "$variant" in
  instant)
    "$tool" --data-dir "$data" settings set player.text_speed int 3 >/dev/null
    exec "$bin" --headless --data-dir "$data" --script "$play"
    ;;
  fast_forward)
    "$bin" --headless --data-dir "$data" --script "$play" >/dev/null
    held="$data/held.play"
    grep -v -e '^tap BtnTap$' -e '^expect dialogue ' "$play" > "$held"
    exec "$bin" --headless --data-dir "$data" --set text.fast_forward=held --script "$held"
    ;;
  *)
    echo "unknown variant '$variant'" >&2
    exit 2
    ;;
esac
