#!/usr/bin/env bash
# The game's window against a bare SDL2 window of the same size (build/bin/escape-bench-floor),
# interleaved on one virtual display: floor, then each scene, round after round, so that a
# machine whose speed drifts moves them together. Prints, per program, the medians of
#   first frame  seconds from process start to the first presented frame (each program's own
#                "first frame presented after S s" line)
#   peak memory  the peak resident set (VmHWM) at the end of the idle window, in MiB
#   idle CPU     percent of one core used while the screen sits still, from SETTLE to
#                SETTLE + IDLE seconds after process start
# and the median of the round-by-round ratios to the floor.
#
#   bench/window-bench.sh [-n RUNS] [--window WxH] [--settle S] [--idle S] [--bin DIR]
#                         [--set NAME=VALUE]... [SCENE...]
#
# Scenes default to Title and Stage01; --set is passed to the game (--set render.driver=gpu
# times its OpenGL way of drawing). Drawing uses Mesa's software GL, as on a machine without
# a graphics card. Needs Xvfb (scripts/setup.sh --with-tests) and a build with escape and
# escape-bench-floor.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

runs=10
window=1080x1920
settle=6
idle=4
bin="$here/../build/bin"
scenes=()
game_sets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    --set) game_sets+=(--set "$2"); shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    -*) echo "window-bench: unknown option $1" >&2; exit 2 ;;
    *) scenes+=("$1"); shift ;;
  esac
done
[ ${#scenes[@]} -gt 0 ] || scenes=(Title Stage01)
for program in escape escape-bench-floor; do
  [ -x "$bin/$program" ] || { echo "window-bench: $bin/$program is not built" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "window-bench: Xvfb is not installed" >&2; exit 2; }
w=${window%x*}; h=${window#*x}
quit_after=$(awk -v s="$settle" -v i="$idle" 'BEGIN { print s + i + 1 }')
hz=$(getconf CLK_TCK)

tmp=$(mktemp -d)
xvfb=0
cleanup() {
  [ "$xvfb" -gt 0 ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# A display a little larger than the window, so that the window is not cut down to fit.
Xvfb -displayfd 9 -screen 0 "$((w + 64))x$((h + 64))x24" -nolisten tcp -noreset \
  9>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  grep -q . "$tmp/display" 2>/dev/null && break
  sleep 0.1
done
grep -q . "$tmp/display" || { echo "window-bench: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -1 "$tmp/display")"
export LIBGL_ALWAYS_SOFTWARE=1

cpu_ticks() {  # utime + stime of a process, in clock ticks
  awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

since_start() {  # seconds since a process started, by the kernel's count
  local start now
  start=$(awk '{ sub(/.*\) /, ""); print $20 }' "/proc/$1/stat")
  now=$(awk '{ print $1 }' /proc/uptime)
  awk -v s="$start" -v n="$now" -v hz="$hz" 'BEGIN { print n - s / hz }'
}

sleep_until() {  # until the process has run for $2 seconds
  local left
  left=$(awk -v t="$2" -v s="$(since_start "$1")" 'BEGIN { d = t - s; print (d > 0 ? d : 0) }')
  sleep "$left"
}

# run NAME COMMAND...: one run; appends "NAME first_frame peak_mib idle_cpu" to results.
run() {
  local name="$1"; shift
  local log="$tmp/$name.log" data="$tmp/data-$name"
  rm -rf "$data"; mkdir -p "$data"
  "$@" --quit-after "$quit_after" >"$log" 2>&1 &
  local pid=$!
  sleep_until "$pid" "$settle" || true
  local t0 c0 t1 c1 peak first status=0
  t0=$EPOCHREALTIME; c0=$(cpu_ticks "$pid" 2>/dev/null || echo 0)
  sleep "$idle"
  t1=$EPOCHREALTIME; c1=$(cpu_ticks "$pid" 2>/dev/null || echo 0)
  peak=$(awk '/^VmHWM:/ { print $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || echo nan)
  wait "$pid" || status=$?
  first=$(sed -n 's/.*first frame presented after \([0-9.]*\) s.*/\1/p' "$log" | head -1)
  if [ -z "$first" ]; then
    echo "window-bench: $name printed no first-frame line (exit $status); its output:" >&2
    tail -20 "$log" >&2
    exit 1
  fi
  if [ "$status" -ne 0 ]; then
    echo "window-bench: $name ended with status $status; its output:" >&2
    tail -20 "$log" >&2
    exit 1
  fi
  awk -v f="$first" -v s="$settle" -v n="$name" 'BEGIN { if (f + 0.5 > s) printf "window-bench: %s showed its first frame at %.2f s, late for the idle window from %s s (raise --settle)\n", n, f, s > "/dev/stderr" }'
  local cpu
  cpu=$(awk -v a="$c0" -v b="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { printf "%.2f", (b - a) / hz / (t1 - t0) * 100 }')
  echo "$name $first $peak $cpu" >>"$tmp/results"
}

programs=(floor "${scenes[@]}")
echo "window-bench: $runs rounds of ${programs[*]} at ${window} on $DISPLAY (Mesa software GL)," \
  "idle window ${settle}-$((settle + idle)) s"
for round in $(seq "$runs"); do
  run floor "$bin/escape-bench-floor" --window "$window"
  for scene in "${scenes[@]}"; do
    run "$scene" "$bin/escape" --data-dir "$tmp/data-$scene" --window "$window" --scene "$scene" \
      "${game_sets[@]}"
  done
  printf '.' >&2
done
echo >&2

# Medians per program, and medians of the ratios to the floor run of the same round.
awk -v programs="${programs[*]}" '
  function median(list, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
      t = list[j]; list[j] = list[j - 1]; list[j - 1] = t
    }
    return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
  }
  {
    count[$1]++; k = count[$1]
    first[$1, k] = $2; peak[$1, k] = $3; cpu[$1, k] = $4
  }
  END {
    n = split(programs, names, " ")
    printf "%-10s %14s %8s %14s %8s %12s %8s\n", "program", "first frame s", "x floor", "peak MiB", "x floor", "idle CPU %", "x floor"
    for (p = 1; p <= n; p++) {
      name = names[p]; m = count[name]
      for (k = 1; k <= m; k++) {
        a[k] = first[name, k]; b[k] = peak[name, k]; c[k] = cpu[name, k]
        ra[k] = first[name, k] / first["floor", k]; rb[k] = peak[name, k] / peak["floor", k]
        rc[k] = cpu["floor", k] > 0 ? cpu[name, k] / cpu["floor", k] : 0
      }
      fm = median(a, m); pm = median(b, m); cm = median(c, m)
      rfm = median(ra, m); rpm = median(rb, m); rcm = median(rc, m)
      if (name == "floor")
        printf "%-10s %14.3f %8s %14.1f %8s %12.2f %8s\n", name, fm, "", pm, "", cm, ""
      else
        printf "%-10s %14.3f %8.2f %14.1f %8.2f %12.2f %8s\n", name, fm, rfm, pm, rpm, cm, (rcm > 0 ? sprintf("%.2f", rcm) : "-")
    }
  }' "$tmp/results"
