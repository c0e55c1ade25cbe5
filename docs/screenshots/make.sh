#!/usr/bin/env bash
# Remakes the screenshots of this folder with the software drawing, the same as the window's:
# Stage 1 and Stage 2 from their play-throughs (tests/play/stage01.play and stage02.play with
# screenshot lines added where each picture is wanted), and the fixture scene "Plain" letterboxed
# into two window sizes. Run from anywhere after a build.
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
# Stage 2 from its play-through, at the places its "# shot: NAME" lines mark.
sed -E "s|^# shot: (.*)$|screenshot $out/stage02-\\1.png 540x960|" "$root/tests/play/stage02.play" > "$work/shots02.play"
"$root/build/bin/escape" --headless --data-dir "$work/data02" --set log.stderr_level=warn \
  --script "$work/shots02.play"
printf 'scene Plain\nrun 0.5\nscreenshot %s 540x960\nscreenshot %s 1200x800\n' \
  "$out/fixture-540x960.png" "$out/fixture-1200x800.png" > "$work/fixture.play"
"$root/build/bin/escape" --headless --data-dir "$work/data2" --set "audio.catalogue=$root/assets/audio/catalogue.txt" \
  --set "assets.dir=$root/tests/fixtures/assets" --script "$work/fixture.play"
echo "screenshots written to $out"
