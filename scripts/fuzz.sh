#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/, replays every regression input, then fuzzes
# each target from the shipped files (fuzz/targets.txt).
#
#   scripts/fuzz.sh                 the quick pass scripts/test.sh runs: a few seconds a target
#   scripts/fuzz.sh --long [SECS]   a long run, 600 s a target unless SECS is given
#   scripts/fuzz.sh --replay        only replay the regression inputs
#   scripts/fuzz.sh ... TARGET...   only these targets
#
# Environment: FUZZ_SECONDS (the quick pass's time a target, default 8), FUZZ_JOBS (targets
# fuzzed at once, default the number of processors), FUZZ_CXX (the clang++ to use), FUZZ_MAX_LEN
# (the largest input tried, default 65536 bytes).
#
# An input that crashes a target, runs longer than 5 s or allocates more than 256 MiB at once is
# written to build-fuzz/findings/TARGET/ and fails the run. Once mended, copy it to
# fuzz/regressions/TARGET/ so that every later pass replays it. fuzz/known/TARGET/ holds the
# reproducers of findings that are not mended yet: while one of them still fails, that target's
# new findings are reported without failing the run; once they all pass they are replayed as
# regressions like the others (move them to fuzz/regressions/ then).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=quick
seconds=${FUZZ_SECONDS:-8}
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) mode=quick ;;
    --long)
      mode=long
      seconds=600
      if [[ "${2:-}" =~ ^[0-9]+$ ]]; then seconds=$2; shift; fi
      ;;
    --replay) mode=replay ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) only+=("$1") ;;
  esac
  shift
done
jobs=${FUZZ_JOBS:-$(nproc)}
max_len=${FUZZ_MAX_LEN:-65536}
build=$root/build-fuzz

# --- The compiler: the newest Debian clang that has the libFuzzer runtime.
find_cxx() {
  local probe=$build/probe
  mkdir -p "$probe"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  for c in ${FUZZ_CXX:-clang++-16 clang++-15 clang++-14 clang++}; do
    command -v "$c" >/dev/null || continue
    if "$c" -fsanitize=fuzzer,address "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
      echo "$c"
      return 0
    fi
  done
  return 1
}
mkdir -p "$build"
cxx=$(find_cxx) || {
  echo "fuzz: no clang++ with the libFuzzer runtime (install clang-16 and libclang-rt-16-dev:" >&2
  echo "fuzz: scripts/setup.sh --with-tests does)" >&2
  exit 1
}
cc=${cxx/clang++/clang}
# Symbolised reports: the symbolizer of the same version, else any.
version=${cxx#clang++}
for s in "llvm-symbolizer$version" llvm-symbolizer llvm-symbolizer-16 llvm-symbolizer-14; do
  if command -v "$s" >/dev/null; then
    export ASAN_SYMBOLIZER_PATH
    ASAN_SYMBOLIZER_PATH=$(command -v "$s")
    break
  fi
done
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# --- Build.
start=$(date +%s)
if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "CMAKE_CXX_COMPILER:.*=$(command -v "$cxx")\$" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  CC=$cc CXX=$cxx cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DESCAPE_FUZZ=ON -DESCAPE_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target fuzzers --parallel "$jobs" >"$build/build.log" 2>&1 || {
  tail -40 "$build/build.log" >&2
  echo "fuzz: the build failed (whole log: $build/build.log)" >&2
  exit 1
}
echo "fuzz: built with $cxx in $(( $(date +%s) - start )) s"

# --- The targets and their seeds.
shopt -s globstar nullglob
declare -A seed_globs
targets=()
while read -r name globs; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  targets+=("$name")
  seed_globs[$name]=$globs
done <fuzz/targets.txt
if [ ${#only[@]} -gt 0 ]; then
  for t in "${only[@]}"; do
    [ -n "${seed_globs[$t]+set}" ] || { echo "fuzz: no target $t in fuzz/targets.txt" >&2; exit 2; }
  done
  targets=("${only[@]}")
fi
for t in "${targets[@]}"; do
  [ -x "$build/bin/fuzz_$t" ] || { echo "fuzz: $build/bin/fuzz_$t was not built" >&2; exit 1; }
done

# Runs one input file through a target; the output goes to $2.
replay_one() {
  "$build/bin/fuzz_$1" -timeout=5 -rss_limit_mb=2048 -malloc_limit_mb=256 "$3" >"$2" 2>&1
}

failed=0
declare -A open_target
for t in "${targets[@]}"; do
  for f in fuzz/regressions/"$t"/*; do
    if ! replay_one "$t" "$build/replay.log" "$f"; then
      echo "fuzz: $t: the regression input $f fails again:" >&2
      tail -30 "$build/replay.log" >&2
      failed=1
    fi
  done
  still=0
  known=(fuzz/known/"$t"/*)
  for f in "${known[@]}"; do
    replay_one "$t" "$build/replay.log" "$f" || still=$((still + 1))
  done
  if [ "$still" -gt 0 ]; then
    open_target[$t]=1
    echo "fuzz: $t: $still of ${#known[@]} known findings in fuzz/known/$t/ are not mended yet"
  elif [ ${#known[@]} -gt 0 ]; then
    echo "fuzz: $t: the known findings of fuzz/known/$t/ pass now: move them to fuzz/regressions/$t/"
  fi
done
[ "$mode" = replay ] && exit "$failed"

# --- Fuzz, up to $jobs targets at once.
echo "fuzz: $mode pass, ${seconds} s a target, $jobs at once"
fuzz_one() {
  local t=$1 corpus=$build/corpus/$t seeds=$build/seeds/$t findings=$build/findings/$t
  mkdir -p "$corpus" "$findings"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  # Shipped files flattened into one folder, named by their path.
  for g in ${seed_globs[$t]}; do
    for f in $g; do cp "$f" "$seeds/$(echo "$f" | tr '/' '_')"; done
  done
  local dirs=("$corpus" "$seeds")
  for d in fuzz/seeds/"$t" fuzz/regressions/"$t"; do [ -d "$d" ] && dirs+=("$d"); done
  local extra=()
  [ -f "fuzz/dicts/$t.dict" ] && extra+=("-dict=fuzz/dicts/$t.dict")
  # A long run goes on past a finding (in a child process) to collect every one.
  [ "$mode" = long ] && extra+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  touch "$build/logs/$t.start"
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -malloc_limit_mb=256 -max_len="$max_len" -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${extra[@]}" "${dirs[@]}" >"$build/logs/$t.log" 2>&1
}
mkdir -p "$build/logs"
start=$(date +%s)
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$build/logs/$t.rc"
  ( status=0; fuzz_one "$t" || status=$?; echo "$status" >"$build/logs/$t.rc" ) &
  running=$((running + 1))
done
wait

printf '%-16s %12s %10s  %s\n' target executions exec/s result
for t in "${targets[@]}"; do
  status=$(cat "$build/logs/$t.rc" 2>/dev/null || echo 1)
  log=$build/logs/$t.log
  # "Done N runs" ends a plain run; a forked one reports "#N: ..." as it goes.
  runs=$(sed -n -e 's/^Done \([0-9]*\) runs.*/\1/p' -e 's/^#\([0-9]*\): cov.*/\1/p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\)/\1/p' "$log" | tail -1)
  [ -z "$rate" ] && [ -n "$runs" ] && rate=$((runs / seconds))
  found=$(find "$build/findings/$t" -type f -newer "$build/logs/$t.start" | sort)
  if [ "$status" -eq 0 ] && [ -z "$found" ]; then
    result=ok
  else
    count=$(echo "$found" | grep -c . || true)
    result="FOUND $count: $(echo "$found" | head -3 | tr '\n' ' ')"
    [ "$count" -eq 0 ] && result="FAILED (see $log)"
    if [ -n "${open_target[$t]+set}" ]; then
      result="$result (not failing: fuzz/known/$t/ is open)"
    else
      failed=1
    fi
  fi
  printf '%-16s %12s %10s  %s\n' "$t" "${runs:--}" "${rate:--}" "$result"
done
echo "fuzz: fuzzed in $(( $(date +%s) - start )) s"
if [ "$failed" -ne 0 ]; then
  echo "fuzz: failures above; the logs are in $build/logs/, the inputs in $build/findings/" >&2
fi
exit "$failed"
