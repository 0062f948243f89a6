#!/usr/bin/env bash
# Plays poterin: installs whatever is missing (Debian packages, through sudo when not root),
# builds the game and its headless lab into build/ and starts the game in the current
# directory, where the game keeps its score file "seiseki.sco". Afterwards a plain
# `cmake --build build` works too. --help says what else it does.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage() {
  cat <<'USAGE'
usage: ./run.sh [--web] [--windows] [--help]
Installs what is missing (Debian packages, through sudo when not root), builds the game and
its headless lab into build/, and plays the game in the current directory, where it keeps its
score file "seiseki.sco". Without a display, build/poterin-lab plays the game headless from
scripts (build/poterin-lab --help).
  --web    build the browser version (build-web/site/) and serve it on 127.0.0.1
  --windows  build the Windows zip (build-windows.sh) and play its poterin.exe under Wine
  --help   print this and exit
USAGE
}

mode=play
for arg in "$@"; do
  case $arg in
    -h | --help) usage; exit 0 ;;
    --web) mode=web ;;
    --windows) mode=windows ;;
    *) echo "run.sh: unknown option $arg" >&2; usage >&2; exit 2 ;;
  esac
done

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
          libcli11-dev fonts-ipafont-gothic)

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

case $mode in
  web)
    # The page and its assets, served on a free port of this machine only.
    "$root/build-web.sh"
    exec node "$root/web/serve.mjs" "$root/build-web/site"
    ;;
  windows)
    # Under Wine in a prefix of its own beside the build, made on the first start (slow).
    "$root/build-windows.sh"
    ensure_packages wine wine64
    export WINEPREFIX=$root/build-windows/wine WINEDEBUG=${WINEDEBUG:--all}
    exec wine "$root/build-windows/poterin.exe"
    ;;
  play)
    cmake --build "$root/build" --target poterin poterin-lab
    status=0
    "$root/build/poterin" || status=$?
    if ((status == 1)) && [[ -z ${DISPLAY-} && -z ${WAYLAND_DISPLAY-} ]]; then
      echo "run.sh: the lab is built beside the game: $root/build/poterin-lab --help" >&2
    fi
    exit "$status"
    ;;
esac
