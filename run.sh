#!/usr/bin/env bash
# Plays poterin: installs whatever is missing (Debian packages, through sudo when not root),
# builds the game into build/ and starts it in the current directory, where the game keeps
# its score file "seiseki.sco".
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
          fonts-ipafont-gothic)

# Installs those of the named Debian packages that are not installed yet.
ensure_packages() {
  if ! command -v dpkg-query >/dev/null; then
    echo "run.sh: not a Debian system; make sure these are installed: $*" >&2
    return 0
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || { echo "run.sh: root or sudo is needed to install ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "run.sh: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

ensure_packages "${packages[@]}"
if [[ -f $root/build/CMakeCache.txt ]]; then
  # Keep what the tree was configured with (./test.sh turns the tests on).
  cmake -S "$root" -B "$root/build" >/dev/null
else
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTERIN_TESTS=OFF >/dev/null
fi
cmake --build "$root/build" --target poterin
exec "$root/build/poterin"
