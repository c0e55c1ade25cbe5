#!/usr/bin/env bash
# How long "Continue" takes to bring a stage back, by how long it was played: stage 1's opening
# and first taps, then IDLE seconds without input (60 frames a second, as a window runs idle at
# worst), a tap, a kill; then the title's Continue. Prints, for each length, the frames kept,
# the store's size, the seconds the continue took (from the game's own log lines) and the size
# of the run's recording.
#
#   bench/continue-time.sh [build/bin/escape] [IDLE_SECONDS...]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
escape="${1:-$root/build/bin/escape}"
shift || true
lengths=("$@")
[ ${#lengths[@]} -gt 0 ] || lengths=(60 600 3600)
work="$(mktemp -d "${TMPDIR:-/tmp}/escape-continue-XXXXXX")"
trap 'rm -rf "$work"' EXIT

printf '%8s %10s %10s %10s %12s\n' idle_s frames store_kb continue_s recording_kb
for idle in "${lengths[@]}"; do
    data="$work/data-$idle"
    rm -rf "$data"
    {
        head -n 40 "$root/tests/play/stage01.play"
        # An hour is the most a script's run takes at once.
        left=$idle
        while [ "$left" -gt 0 ]; do
            step=$((left > 3600 ? 3600 : left))
            echo "run $step"
            left=$((left - step))
        done
        echo "tap BtnMenuShow"
        echo "kill"
    } > "$work/cut.play"
    printf 'scene Title\nrun 5\ntap BtnContinue\nrun 4\n' > "$work/continue.play"
    # Killed by the script itself, as a player's game is.
    { "$escape" --headless --data-dir "$data" --script "$work/cut.play" >/dev/null 2>&1; } 2>/dev/null || true
    log=$("$escape" --headless --data-dir "$data" --script "$work/continue.play" 2>&1)
    start=$(grep -m1 'continuing Stage01' <<<"$log" | cut -d' ' -f1)
    end=$(grep -m1 'continued Stage01' <<<"$log" | cut -d' ' -f1)
    frames=$(grep -m1 -o 'continued Stage01 from its last action ([0-9]*' <<<"$log" | grep -o '[0-9]*$')
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN {
        split(a, x, ":"); split(b, y, ":");
        printf "%.3f", (y[1] * 3600 + y[2] * 60 + y[3]) - (x[1] * 3600 + x[2] * 60 + x[3]) }')
    store=$(( $(du -k "$data/settings.db" | cut -f1) ))
    recording=$(du -k "$(ls "$data"/replays/*.replay | head -n 1)" | cut -f1)
    printf '%8s %10s %10s %10s %12s\n' "$idle" "${frames:-?}" "$store" "$seconds" "$recording"
done
