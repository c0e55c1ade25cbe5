#!/usr/bin/env bash
# Plays a scene from its start with taps at screen points only, for a tester who knows the game
# by its screenshots alone: the moves file holds no object names, and the replay writes a
# 540x960 screenshot after every move.
#
#   scripts/screen-play.sh [--scene NAME] MOVES OUTDIR     (NAME defaults to Stage01)
#
# MOVES, one move a line ('#' starts a comment):
#   tap X Y      tap the point X, Y in pixels of the 540x960 screenshots, then wait 1.5 s
#   tap X Y S    the same, then wait S seconds
#   wait S       wait S seconds
# OUTDIR gets 000.png (the scene 6 s after its start) and one NNN.png after move NNN. The whole
# run starts again from a fresh data folder each time, so a moves file replays the same way.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scene=Stage01
if [[ "${1:-}" == "--scene" ]]; then scene="$2"; shift 2; fi
[[ $# -eq 2 ]] || { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
moves="$1"; out="$2"
game="$root/build/bin/escape"
[[ -x "$game" ]] || { echo "build the game first: cmake --build build -j4" >&2; exit 2; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
rm -rf "$out"; mkdir -p "$out"
number() { [[ "$1" =~ ^[0-9]+([.][0-9]+)?$ ]]; }
{
  echo "scene $scene"
  echo "run 6"
  printf 'screenshot %s/%03d.png 540x960\n' "$out" 0
  n=0
  while read -r cmd a b c || [[ -n "${cmd:-}" ]]; do
    case "$cmd" in
      ''|\#*) continue ;;
      tap)
        [[ "$a" =~ ^[0-9]+$ && "$b" =~ ^[0-9]+$ ]] && (( a < 540 && b < 960 )) ||
          { echo "$moves: bad tap '$cmd $a $b' (X 0-539, Y 0-959)" >&2; exit 2; }
        [[ -z "${c:-}" ]] || number "$c" || { echo "$moves: bad wait '$c'" >&2; exit 2; }
        echo "tap-at $((a * 2)) $((b * 2))"
        echo "run ${c:-1.5}" ;;
      wait)
        number "${a:-}" || { echo "$moves: bad wait '${a:-}'" >&2; exit 2; }
        echo "run $a" ;;
      *) echo "$moves: unknown move '$cmd'" >&2; exit 2 ;;
    esac
    n=$((n + 1))
    printf 'screenshot %s/%03d.png 540x960\n' "$out" "$n"
  done < "$moves"
} > "$work/run.play"
cd "$root"
if ! "$game" --headless --data-dir "$work/data" --set log.stderr_level=off \
    --script "$work/run.play" > "$work/out.txt" 2>&1; then
  echo "the replay stopped:" >&2
  grep -v ' \(info\|debug\) ' "$work/out.txt" | sed "s#$work/run.play#replay#" | tail -3 >&2
  exit 1
fi
echo "$(ls "$out" | wc -l) screenshots in $out, the newest $(ls "$out" | tail -1)"
