#!/usr/bin/env bash
# What the build's include roots cannot see (the layer order itself is checked by building:
# tests/layers/): third-party headers with a runtime belong only in the platform's
# implementation files, the desktop backend's only in platform/sdl, and no include climbs out of
# its layer with "..", and the JSON and XML parsers stay in implementation files (a header shows
# its own small types instead). Also a compiler hazard of coroutines, below.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
runtime='#include[[:space:]]*[<"](curl/|sqlite3|openssl/|spdlog/|fmt/)'
bad=$(grep -rnE "$runtime" src --include='*.h' --include='*.cpp' | grep -vE '^src/platform/(core|services|sdl)/[A-Za-z0-9_]+\.cpp:' || true)
if [ -n "$bad" ]; then
  echo "third-party headers outside the platform's implementation files:"; echo "$bad"; status=1
fi
bad=$(grep -rnE '#include[[:space:]]*[<"](nlohmann/|pugixml)' src --include='*.h' --include='*.hpp' || true)
if [ -n "$bad" ]; then
  echo "JSON or XML parser headers in headers (keep them in the .cpp):"; echo "$bad"; status=1
fi
bad=$(grep -rnE '#include[[:space:]]*[<"]SDL' src --include='*.h' --include='*.cpp' | grep -vE '^src/platform/sdl/[A-Za-z0-9_]+\.cpp:' || true)
if [ -n "$bad" ]; then
  echo "SDL headers outside the desktop backend's implementation files:"; echo "$bad"; status=1
fi
bad=$(grep -rnE '#include[[:space:]]*"[^"]*\.\./' src tools bench --include='*.h' --include='*.cpp' || true)
if [ -n "$bad" ]; then
  echo "includes that climb out of their layer:"; echo "$bad"; status=1
fi
# GCC 12 destroys twice a capturing lambda created inside a co_await expression (Routine.h):
# only captures by reference or of `this` may appear there.
bad=$(grep -rnE '^[^/]*co_await[^;]*\[[^]]*[A-Za-z_=][^]]*\][[:space:]]*(\([^)]*\))?[[:space:]]*(mutable[[:space:]]*)?(->[^{]*)?\{' src tools \
      --include='*.h' --include='*.cpp' | grep -vE 'co_await[^;]*\[(&[A-Za-z_0-9]*|this|&[A-Za-z_0-9]*, *this|this, *&[A-Za-z_0-9]*)?(, *&[A-Za-z_0-9]+)*\]' || true)
if [ -n "$bad" ]; then
  echo "a lambda with value captures inside a co_await expression (name it first):"; echo "$bad"; status=1
fi
[ $status -eq 0 ] && echo "layers ok"
exit $status
