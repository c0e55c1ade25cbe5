#!/usr/bin/env bash
# Builds the game and runs every test: once in the normal build, once more built with
# AddressSanitizer and UndefinedBehaviorSanitizer, with a short pass of the fuzz targets between
# (ESCAPE_SKIP_FUZZ=1 and ESCAPE_SKIP_SANITIZERS=1 leave those out). Installs what it needs
# first (Debian).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh --with-tests
jobs=$(nproc)

echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

if [ "${ESCAPE_SKIP_FUZZ:-0}" != "1" ]; then
  echo "== fuzz targets, a few seconds each (scripts/fuzz.sh --long for a long run)"
  FUZZ_JOBS=$jobs ./scripts/fuzz.sh
fi

if [ "${ESCAPE_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DESCAPE_SANITIZE=ON >/dev/null
  cmake --build build-asan --parallel "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600
fi
