#!/usr/bin/env bash
# Installs what the game needs to build, run and test on Debian, then configures and builds.
# Idempotent: packages already present are skipped by apt, and the build is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libpugixml-dev
  libsqlite3-dev libspdlog-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libcli11-dev fonts-noto-cjk fonts-dejavu-core openssl ca-certificates
  curl librsvg2-bin
)
TEST_PACKAGES=(libmcrypt-dev xvfb xdotool xauth clang-format)
# The fuzz targets (scripts/fuzz.sh): clang and its libFuzzer runtime, which clang only
# recommends (so --no-install-recommends would leave it out). Bookworm has clang 16, and clang
# 14 as its default; without package lists yet, 16 is asked for.
clang_version=16
if ! apt-cache policy clang-16 2>/dev/null | grep -q 'Candidate: [0-9]' &&
  apt-cache policy clang-14 2>/dev/null | grep -q 'Candidate: [0-9]'; then
  clang_version=14
fi
TEST_PACKAGES+=("clang-$clang_version" "libclang-rt-$clang_version-dev")

want=("${PACKAGES[@]}")
if [ "${1:-}" = "--with-tests" ]; then want+=("${TEST_PACKAGES[@]}"); shift; fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "setup: these Debian packages are missing: ${missing[*]}" >&2
      echo "setup: install them as root (apt-get install ${missing[*]}), or install sudo, then run this again" >&2
      exit 1
    }
    SUDO="sudo"
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "$@" >/dev/null
cmake --build build --parallel "$(nproc)"
# The development server's certificates, which the game's default settings trust.
./scripts/make-dev-cert.sh >/dev/null
