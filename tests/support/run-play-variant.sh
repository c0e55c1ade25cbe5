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
    # The first run reads every line; the second starts from a fresh store that knows only
    # which lines were read, so the script finds the stage as new.
    first=$(mktemp -d)
    trap 'rm -rf "$data" "$first"' EXIT
    "$bin" --headless --data-dir "$first" --script "$play" >/dev/null
    { "$tool" --data-dir "$first" settings list | grep '^player\.read\.' || true; } |
      while IFS=$'\t' read -r key type value; do
        "$tool" --data-dir "$data" settings set "$key" "$type" "$value" >/dev/null
      done
    # Without the taps that read on, the dialogue expectations, and what a script expects of
    # the state between those taps (fast-forward is past it by then).
    held="$data/held.play"
    awk '
      /^tap BtnTap$/ { between = 1; next }
      /^expect dialogue / { between = 1; next }
      /^expect active / { if (between) next }
      /^run / || /^#/ || /^$/ { print; next }
      { between = 0; print }
    ' "$play" > "$held"
    exec "$bin" --headless --data-dir "$data" --set text.fast_forward=held --script "$held"
    ;;
  *)
    echo "unknown variant '$variant'" >&2
    exit 2
    ;;
esac
