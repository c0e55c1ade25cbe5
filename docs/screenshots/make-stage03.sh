#!/usr/bin/env bash
# Remakes the stage03-*.png screenshots of this folder from Stage 3's play-through
# (tests/play/stage03.play with a screenshot line after each expectation that marks a moment),
# at a phone's 540x960. Run from anywhere after a build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/docs/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v out="$out" '
  function shot(name) { print "screenshot " out "/stage03-" name ".png 540x960" }
  # the code entered, its lamps lit, before the check key
  $0 == "tap St03_Key_100" { print "run 0.3"; shot("keypad"); print; next }
  { print }
  $0 == "expect dialogue \"Will you help me put him back together\"" { shot("plea") }
  $0 == "expect active St03_Page true" { shot("drawing") }
  $0 == "expect dialogue \"You got the girl'\''s drawing of Pip.\"" { shot("the-drawing") }
  $0 == "expect active BtnMoveRight true" { shot("clearing") }
  $0 == "expect dialogue \"Grandpa'\''s workshop\"" { shot("workshop") }
  $0 == "expect active Sc03_Pull_Open true" { shot("desk") }
  $0 == "expect active TextFrame false" && !marks { shot("board"); marks = 1 }
  $0 == "expect active St03_Mecha_01 true" { shot("drawer") }
  $0 == "expect active St03_Mecha_02_Glint true" { print "tap Sc03_Furnace"; print "run 1"; shot("furnace"); print "tap BtnBack"; print "run 1" }
  $0 == "expect active Fitted true" { shot("fitted") }
  $0 == "expect active Snapped true" { shot("broken") }
  $0 == "expect dialogue \"He always kept it in the cabin.\"" { shot("glue-word") }
  $0 == "expect dialogue \"You got a pot of glue.\"" { shot("chest") }
  $0 == "expect dialogue \"You glued Pip'\''s wing back on.\"" { shot("mended") }
  $0 == "expect active Mecha true" { shot("clear") }
' "$root/tests/play/stage03.play" > "$work/shots.play"
"$root/build/bin/escape" --headless --data-dir "$work/data" --set log.stderr_level=warn \
  --script "$work/shots.play"
echo "screenshots written to $out"
