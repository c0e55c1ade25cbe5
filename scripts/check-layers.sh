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
[ $status -eq 0 ] && echo "layers ok"
exit $status
