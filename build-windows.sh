#!/usr/bin/env bash
# Builds poterin for 64-bit Windows on this Debian machine and packs the zip
#   build-windows/poterin-VERSION-windows-x64.zip
# with poterin.exe (no console), poterin-lab.exe (console), the font the game renders with
# and its licence, the instructions page with its pictures, the game's README.txt (Japanese
# and English) and the project's licence, both with Windows line ends.
# Everything is linked statically. SDL2, FreeType, libpng and zlib are cross-built from
# Debian's own source packages (apt-get source, through a private apt configuration with
# deb-src lines), once: they stay in build-windows/deps/ for the next run.
#   --tests    also builds the Windows test programs (tests/windows/run_wine_tests.sh runs them)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
jobs=${POTERIN_JOBS:-$(nproc)}
tests=OFF
for arg in "$@"; do
  case $arg in
    --tests) tests=ON ;;
    -h|--help) sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
  esac
done

packages=(g++-mingw-w64-x86-64 g++ libpng-dev cmake ninja-build pkg-config dpkg-dev fonts-ipafont-gothic googletest)
script_name=build-windows.sh
# shellcheck source=tools/debian_packages.sh
source "$root/tools/debian_packages.sh"
ensure_packages "${packages[@]}"

toolchain=$root/cmake/mingw-w64-x86_64.cmake
mkdir -p "$deps/src" "$prefix"

# ---- Debian's sources, through a private apt configuration ---------------------------------
# The machine's own archive lines, as deb-src, with lists and cache in the build folder: no
# root, and the machine's apt state is left alone.
apt_dir=$deps/apt
apt_opts=()
private_apt() {
  [[ ${#apt_opts[@]} -gt 0 ]] && return 0
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  rm -f "$apt_dir/parts/"*
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >"$apt_dir/parts/$(basename "$f").list"
  done
  apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/parts"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  apt-get "${apt_opts[@]}" update -qq
}

# fetch SOURCE BINARY: unpacks Debian's source package SOURCE (patches applied) in deps/src
# and prints its folder: the version of the installed BINARY package, so that the Windows
# libraries are the Linux build's, or else the newest version the archive serves.
fetch() {
  local source=$1 binary=$2 dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$source-*" | head -n 1)
  if [[ -z $dir ]]; then
    private_apt
    local versions version
    versions=$( (dpkg-query -W -f='${source:Version}\n' "$binary" 2>/dev/null || true
                 apt-cache "${apt_opts[@]}" showsrc "$source" | sed -n 's/^Version: //p' | sort -V -r) | awk 'NF && !seen[$0]++')
    for version in $versions; do
      (cd "$deps/src" && apt-get "${apt_opts[@]}" source -qq "$source=$version" >/dev/null 2>&1) && break
    done
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$source-*" | head -n 1)
  fi
  [[ -n $dir ]] || { echo "$script_name: apt-get source $source failed" >&2; exit 1; }
  echo "$dir"
}

# cross_cmake NAME SOURCE_DIR [OPTIONS...]: configures, builds and installs one library into
# the prefix, unless its stamp says it is there already, from the same source and options. $target, when set, is built instead
# of everything, and $install_step runs instead of CMake's install.
cross_cmake() {
  local name=$1 src=$2
  shift 2
  local stamp=$prefix/.$name.done build=$deps/build/$name log=$deps/build-$name.log
  local recipe="$src $*"
  [[ -f $stamp && $(cat "$stamp") == "$recipe" ]] && return 0
  echo "$script_name: cross-building $name from $(basename "$src")"
  rm -rf "$build"
  {
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DPOTERIN_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
      cmake --build "$build" -j"$jobs" --target "${target:-install}" &&
      if [[ -n ${install_step:-} ]]; then "$install_step" "$src" "$build"; fi
  } >"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }
  echo "$recipe" >"$stamp"
}

# Debian's zlib source has no Windows resource file, so only the static library is built,
# and installed by hand under the name the others look for.
install_zlib() {
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$1/zlib.h" "$2/zconf.h" "$prefix/include/"
  cp "$2/libzlibstatic.a" "$prefix/lib/libz.a"
}

zlib_src=$(fetch zlib zlib1g-dev)
png_src=$(fetch libpng1.6 libpng-dev)
freetype_src=$(fetch freetype libfreetype-dev)
sdl_src=$(fetch libsdl2 libsdl2-dev)

target=zlibstatic install_step=install_zlib cross_cmake zlib "$zlib_src"
# The others, which need no more than zlib, build side by side: one's configure step, which
# runs on a single core, leaves the other cores to the rest's compiles.
builds=()
cross_cmake libpng "$png_src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" &
builds+=($!)
# FreeType as Debian configures it, less what the game never reads (bzip2, PNG and
# brotli-compressed fonts); its gzip support takes the zlib above, not a copy of its own.
cross_cmake freetype "$freetype_src" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" &
builds+=($!)
# SDL with what the backend uses: video, events and timers; windows draw through their
# surfaces, so no renderer, and no sound or game controllers.
cross_cmake sdl2 "$sdl_src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF \
  -DSDL_SENSOR=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF \
  -DSDL_WASAPI=OFF &
builds+=($!)
if [[ $tests == ON ]]; then
  cross_cmake googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF &
  builds+=($!)
fi
# Each says what failed itself (the end of its log); all are waited for before stopping.
failed=0
for job in "${builds[@]}"; do
  wait "$job" || failed=1
done
((failed == 0)) || exit 1
# CLI11, which the lab parses its command line with, is headers only: Debian's serve.
if [[ ! -d $prefix/include/CLI ]]; then
  ensure_packages libcli11-dev
  cp -r /usr/include/CLI "$prefix/include/"
fi

# ---- the programs ---------------------------------------------------------------------------
# Their icon: the game's own 16 and 32 pixel drawings and the Linux icons' larger sizes, drawn
# by make_icons built for this machine.
mkdir -p "$out/host"
g++ -std=c++17 -O1 -I"$root" "$root/tools/make_icons.cpp" "$root/res/icon.cpp" "$root/framework/base/resources.cpp" \
    -lpng -o "$out/host/make_icons"
"$out/host/make_icons" --ico "$out/host/poterin.ico" 16 32 48 64 128 256
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPOTERIN_WINDOWS_PREFIX="$prefix" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
      -DPOTERIN_TESTS="$tests" -DPOTERIN_WINDOWS_ICON="$out/host/poterin.ico" >/dev/null
cmake --build "$out" -j"$jobs"
# The programs find their font beside them, in the build folder as in the zip.
font=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
cp -u "$font" "$out/"

# ---- the zip --------------------------------------------------------------------------------
version=$(sed -n 's/^project(poterin VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=poterin-$version-windows-x64
stage=$out/zip/$name
rm -rf "$out/zip" "$out/$name.zip"
mkdir -p "$stage/manual"
x86_64-w64-mingw32-strip -o "$stage/poterin.exe" "$out/poterin.exe"
x86_64-w64-mingw32-strip -o "$stage/poterin-lab.exe" "$out/poterin-lab.exe"
# The font beside the programs (they look for it there), with its licence: the IPA-1
# paragraph of Debian's copyright file, as plain text.
cp "$font" "$stage/"
awk '/^License: IPA-1$/ && blank { on = 1; next } on && /^$/ { exit } on { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }
     { blank = /^$/ }' /usr/share/doc/fonts-ipafont-gothic/copyright >"$stage/IPA_Font_License_Agreement_v1.0.txt"
[[ -s $stage/IPA_Font_License_Agreement_v1.0.txt ]] || { echo "$script_name: no IPA font licence found" >&2; exit 1; }
cp /usr/share/doc/fonts-ipafont-gothic/Readme_IPAfont00303.txt "$stage/"
cp "$root/取り説.htm" "$stage/"
cp "$root"/manual/*.png "$stage/manual/"
# The project's licence, once it is in the tree, and the readme of the game, with the line
# ends Notepad and every Windows tool expect.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
[[ -f $root/LICENSE ]] && crlf "$root/LICENSE" "$stage/LICENSE.txt"
crlf "$root/install/windows/README.txt" "$stage/README.txt"
# Names in UTF-8, so that 取り説.htm unpacks as itself.
(cd "$out/zip" && LC_ALL=C.UTF-8 cmake -E tar cf "$out/$name.zip" --format=zip -- "$name")
echo "$script_name: $out/$name.zip"
