#!/usr/bin/env bash
# Plays poterin: installs whatever is missing (Debian packages, through sudo when not root),
# builds the game into build/ and starts it in the current directory, where the game keeps
# its score file "seiseki.sco".
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
          fonts-ipafont-gothic)

script_name=run.sh
# shellcheck source=tools/debian_packages.sh
source "$root/tools/debian_packages.sh"

ensure_packages "${packages[@]}"
if [[ -f $root/build/CMakeCache.txt ]]; then
  # Keep what the tree was configured with (./test.sh turns the tests on).
  cmake -S "$root" -B "$root/build" >/dev/null
else
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTERIN_TESTS=OFF >/dev/null
fi
cmake --build "$root/build" --target poterin
exec "$root/build/poterin"
