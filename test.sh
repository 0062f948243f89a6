#!/usr/bin/env bash
# Tests poterin: installs whatever building and testing need (Debian packages, through sudo
# when not root), builds build/ and runs every test with CTest, the real-window smoke test
# under its own Xvfb included. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$root"

packages=(g++ clang libclang-rt-14-dev cmake ninja-build pkg-config
          libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev fonts-ipafont-gothic
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
          xvfb openbox xdotool x11-utils imagemagick gnuplot-nox)

# Installs those of the named Debian packages that are not installed yet.
ensure_packages() {
  if ! command -v dpkg-query >/dev/null; then
    echo "test.sh: not a Debian system; make sure these are installed: $*" >&2
    return 0
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || { echo "test.sh: root or sudo is needed to install ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "test.sh: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc)

# build_and_test DIR [CMAKE OPTIONS...]: configures and builds DIR, then runs its tests.
build_and_test() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTERIN_TESTS=ON "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

ensure_packages "${packages[@]}"
build_and_test "$root/build"
echo "test.sh: all tests passed"
