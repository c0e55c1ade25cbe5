#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what .clang-format makes of it.
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup.sh --with-tests)"; exit 1; }
files=$(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'tools/*.h' 'tools/*.cpp' 'bench/*.h' 'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp' 2>/dev/null)
[ -n "$files" ] || files=$(find src tests tools bench fuzz -name '*.h' -o -name '*.cpp')
if ! out=$(echo "$files" | xargs clang-format --dry-run --Werror 2>&1); then
  echo "$out" | grep -E "^[^ ].*(warning|error):" | sed 's/: warning:.*//' | sort -u | head -50
  echo "run: clang-format -i on the files above"
  exit 1
fi
echo "format ok"
