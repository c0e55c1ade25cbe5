#!/usr/bin/env bash
# Remakes the Stage 1 screenshots of this folder: plays tests/play/stage01.play on the headless
# backend with screenshot lines added where each picture is wanted (the software drawing, the
# same as the window's). Run from anywhere after a build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/docs/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v out="$out" '
  prev == "tap St01_Key_2" && $0 == "run 3" {
    # the last dial turned, before the check opens the drawer
    print "run 0.2"; print "screenshot " out "/stage01-dialpad.png"; print "run 2.8"; prev = $0; next
  }
  { print; prev = $0 }
  $0 == "expect dialogue \"Where am I?\"" { print "screenshot " out "/stage01-start.png" }
  $0 == "expect dialogue \"Smoke between the trees\"" { print "screenshot " out "/stage01-clearing.png" }
  $0 == "expect active Clear true" { print "screenshot " out "/stage01-clear.png" }
' "$root/tests/play/stage01.play" > "$work/shots.play"
"$root/build/bin/escape" --headless --data-dir "$work/data" --set log.stderr_level=warn \
  --script "$work/shots.play"
echo "screenshots written to $out"
