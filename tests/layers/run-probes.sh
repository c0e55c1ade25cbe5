#!/usr/bin/env bash
# Compiles one include per probe line against a layer's include root (build/layers/LAYER) and
# checks the answer: the layer order is a fact of the build, not a convention.
# usage: run-probes.sh CXX LAYERS_DIR PROBES_FILE
set -uo pipefail
cxx=$1 layers=$2 probes=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
while read -r layer header expect; do
  case "$layer" in ''|'#'*) continue ;; esac
  printf '#include "%s"\n' "$header" >"$tmp/probe.cpp"
  if "$cxx" -std=c++20 -fsyntax-only -I"$layers/$layer" "$tmp/probe.cpp" >"$tmp/out" 2>&1; then
    got=ok
  elif grep -q "No such file or directory" "$tmp/out"; then
    got=refused
  else
    got=error
  fi
  if [ "$got" != "$expect" ]; then
    echo "FAIL: $layer including $header: expected $expect, got $got"
    sed 's/^/    /' "$tmp/out" | head -5
    status=1
  else
    echo "ok: $layer including $header is $got"
  fi
done <"$probes"
exit $status
