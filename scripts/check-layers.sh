#!/usr/bin/env bash
# Fails when the layering of the code is broken: third-party headers belong only in the
# platform's implementation files (.cpp in src/platform and src/platform/sdl), the platform
# never includes game code, and game code never includes the desktop backend.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
third_party='#include[[:space:]]*[<"](SDL|curl/|sqlite3|openssl/|httplib|spdlog/|fmt/)'
bad=$(grep -rnE "$third_party" src --include='*.h' --include='*.cpp' | grep -vE '^src/platform/(sdl/)?[A-Za-z0-9_]+\.cpp:' || true)
if [ -n "$bad" ]; then
  echo "third-party headers outside the platform's implementation files:"; echo "$bad"; status=1
fi
bad=$(grep -rnE '#include[[:space:]]*"(game|app|storage|sound|net|ads|share)/' src/platform || true)
if [ -n "$bad" ]; then
  echo "the platform includes game code:"; echo "$bad"; status=1
fi
bad=$(grep -rnE '#include[[:space:]]*"platform/sdl/' src --include='*.h' --include='*.cpp' | grep -vE '^src/(platform|app)/' || true)
if [ -n "$bad" ]; then
  echo "game code includes the desktop backend:"; echo "$bad"; status=1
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
