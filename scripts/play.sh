#!/usr/bin/env bash
# Builds the game (installing what it needs on Debian), starts the local development server
# unless one is running, and starts the game in a window at its first scene ("ServerCheck").
# Arguments go to the game (for example --scene Stage00 or --window 720x1280). Without a
# display it plays the story's scripted play-throughs instead, printing each dialogue line as
# it is shown and writing a screenshot of each scene reached into the folder it names.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/devserver.sh start >/dev/null || echo "play: the development server did not start; the game runs without it" >&2

headless_story() {
  echo "play: playing the scripted play-throughs on the headless backend instead:" >&2
  status=0
  shots=$(mktemp -d /tmp/escape-shots.XXXXXX)
  # The story in the order a player meets it; each stage's play-through joins the list when the
  # stage is built. One data folder for the whole story, as one player's progress.
  story=(opening stage01 story/stage02 stage03)
  data=$(mktemp -d)
  for name in "${story[@]}"; do
    script="tests/play/$name.play"
    [ -e "$script" ] || continue
    echo "== $script" >&2
    ./build/bin/escape --headless --data-dir "$data" --print-dialogue --set log.stderr_level=warn \
      --set "script.screenshots=$shots/$name" --script "$script" || status=1
  done
  rm -rf "$data"
  echo "play: screenshots of the scenes reached are in $shots" >&2
  return $status
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display found, so the game cannot open its window." >&2
  headless_story
  exit $?
fi
status=0
./build/bin/escape "$@" || status=$?
if [ "$status" -eq 3 ]; then  # the game found no display that can show its window
  echo "play: the display named by DISPLAY or WAYLAND_DISPLAY cannot show the game's window." >&2
  headless_story
  exit $?
fi
exit $status
