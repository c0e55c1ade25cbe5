#!/usr/bin/env bash
# Plays one script on the headless backend with a data folder of its own.
set -euo pipefail
bin="$1"; play="$2"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
exec "$bin" --headless --data-dir "$data" --script "$play"
