#!/usr/bin/env bash
# Builds poterin for the browser into build-web/: installs what is missing (Debian packages,
# through sudo when not root), fetches zlib's and libpng's Debian source packages once into
# build-web/src (Emscripten's own ports would download them from elsewhere), renders the
# glyph atlas with the native fonts (build/make_glyph_atlas), and builds with Debian's
# emscripten. Leaves build-web/site/ (the page and its assets, for any static web host) and
# build-web/poterin-lab.js (the lab under node).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
web=$root/build-web
native=$root/build

packages=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
          fonts-ipafont-gothic libcli11-dev emscripten nodejs dpkg-dev)
script_name=build-web.sh
# shellcheck source=tools/debian_packages.sh
source "$root/tools/debian_packages.sh"
ensure_packages "${packages[@]}"

# Debian's emscripten finds the node modules it needs (acorn, terser) only here.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

# fetch_source PACKAGE BINARY: unpacks Debian's source of PACKAGE into build-web/src, the
# version of the installed BINARY package when the archive still has it, else the newest.
# apt runs on a private configuration with deb-src lines made from the system's own sources.
fetch_source() {
  local package=$1 binary=$2
  compgen -G "$web/src/$package-*/" >/dev/null && return 0
  local apt=$web/apt
  local options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  if [[ ! -d $apt/lists ]]; then
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
    done
    if [[ -f /etc/apt/sources.list ]]; then
      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$apt/sources.list.d/system.list"
    fi
    apt-get "${options[@]}" update -qq
  fi
  mkdir -p "$web/src"
  local installed versions v
  installed=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
  mapfile -t versions < <(apt-cache "${options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -urV)
  for v in "$installed" "${versions[@]}"; do
    [[ -n $v ]] || continue
    if (cd "$web/src" && apt-get "${options[@]}" source -qq "$package=$v" >/dev/null 2>&1); then
      compgen -G "$web/src/$package-*/" >/dev/null && return 0
    fi
  done
  echo "build-web.sh: could not fetch Debian's source of $package" >&2
  exit 1
}

fetch_source zlib zlib1g
fetch_source libpng1.6 libpng16-16
fetch_source double-conversion libdouble-conversion3

# The atlas: every character CP932 holds and every text of the game, at the point sizes the
# dialog templates use (the main dialog 10, the others, the message boxes and the menu 9).
if [[ ! -f $native/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTERIN_TESTS=OFF >/dev/null
fi
cmake --build "$native" --target make_glyph_atlas poterin-lab make_icons
mkdir -p "$web"
# The icons of the installed page (its manifest), drawn from the game's icon as natively.
"$native/install/make_icons" "$web/icons" 192 512 >/dev/null
texts=("$root"/res/*.cpp "$root"/framework/{base,draw,backend,ui}/*.cpp "$root"/app/*.cpp "$root"/scores/*.cpp)
"$native/make_glyph_atlas" "$web/glyph_atlas.cpp.new" 9,10 "${texts[@]}" >/dev/null
# Only a changed atlas makes the build compile it again.
if cmp -s "$web/glyph_atlas.cpp.new" "$web/glyph_atlas.cpp"; then
  rm "$web/glyph_atlas.cpp.new"
else
  mv "$web/glyph_atlas.cpp.new" "$web/glyph_atlas.cpp"
fi

# A build configured from another folder of the tree than the page's project starts again.
project=$root/web
if [[ -f $web/CMakeCache.txt ]] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$project" "$web/CMakeCache.txt"; then
  rm -rf "$web/CMakeCache.txt" "$web/CMakeFiles"
fi
if [[ ! -f $web/CMakeCache.txt ]]; then
  emcmake cmake -S "$project" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPOTERIN_WEB_SOURCES="$web/src" -DPOTERIN_GLYPH_ATLAS="$web/glyph_atlas.cpp" \
    -DPOTERIN_NATIVE_BUILD="$native" >/dev/null
fi
cmake --build "$web" -j"${POTERIN_JOBS:-$(nproc)}"

# The lab for node: the same project with node's wasm features, linked with the page build's
# zlib, libpng and double-conversion; it writes build-web/poterin-lab.js.
lab=$web/node-lab
if [[ -f $lab/CMakeCache.txt ]] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$project" "$lab/CMakeCache.txt"; then
  rm -rf "$lab/CMakeCache.txt" "$lab/CMakeFiles"
fi
if [[ ! -f $lab/CMakeCache.txt ]]; then
  emcmake cmake -S "$project" -B "$lab" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOTERIN_NODE_LAB=ON \
    -DPOTERIN_PAGE_BUILD="$web" -DPOTERIN_WEB_SOURCES="$web/src" -DPOTERIN_GLYPH_ATLAS="$web/glyph_atlas.cpp" >/dev/null
fi
cmake --build "$lab" -j"${POTERIN_JOBS:-$(nproc)}"
