#!/usr/bin/env bash
# Tests poterin: installs whatever building and testing need (Debian packages, through sudo
# when not root), builds build/ and runs every test with CTest, the real-window smoke test
# under its own Xvfb included; then the Windows build in build-windows/ (build-windows.sh)
# and its tests under Wine; then the browser build in build-web/ (build-web.sh) and its
# tests; then the unit tests again in build-asan/ under AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails; then each fuzz target for a bounded
# number of runs (fuzz/run.sh). Exits non-zero on any failure.
# --quick runs only the first pass.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$root"

packages=(g++ clang libclang-rt-14-dev cmake ninja-build pkg-config
          libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev fonts-ipafont-gothic
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libdouble-conversion-dev
          xvfb openbox xdotool x11-utils imagemagick gnuplot-nox desktop-file-utils dpkg-dev
          emscripten nodejs chromium
          lintian appstream librsvg2-bin man-db slurm-wlm munge parallel
          g++-mingw-w64-x86-64 googletest wine wine64 unzip)

script_name=test.sh
# shellcheck source=tools/debian_packages.sh
source "$root/tools/debian_packages.sh"

jobs=$(nproc)
# Each test has a TIMEOUT of its own (cmake/test_timeouts.cmake); this bounds any that might not.
ctest_limit=(--timeout 300)

# build_and_test DIR [CMAKE OPTIONS...]: configures and builds DIR, then runs its tests.
build_and_test() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTERIN_TESTS=ON "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure "${ctest_limit[@]}" -j"$jobs"
}

# sanitize_and_test DIR: the test programs built with ASan and UBSan, and every test they hold.
# The rest (the real window under Xvfb, installing) has no sanitized code to show and stays
# with the plain pass. Only the test programs are built, at -Og with line tables only: a
# quarter less compile time than -O1, the tests as quick, and reports keep their file and line.
sanitize_and_test() {
  local dir=$1
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOTERIN_TESTS=ON \
        -DPOTERIN_SANITIZE=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1"
  local programs
  mapfile -t programs < <(ninja -C "$dir" -t targets all | sed -n 's/^\([a-z]*_tests\): phony$/\1/p')
  ((${#programs[@]})) || { echo "test.sh: no test programs in $dir" >&2; exit 1; }
  cmake --build "$dir" -j"$jobs" --target "${programs[@]}"
  # The tests whose command is one of those programs, by number.
  local numbers
  numbers=$(ctest --test-dir "$dir" -N -V |
            sed -n "s|^\([0-9]*\): Test command: $dir/tests/[a-z]*_tests .*|\1|p" | paste -sd, -)
  [[ -n $numbers ]] || { echo "test.sh: no sanitized tests found in $dir" >&2; exit 1; }
  local asan=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
  asan+=:check_initialization_order=1:strict_init_order=1
  ASAN_OPTIONS=$asan UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure "${ctest_limit[@]}" -j"$jobs" -I "0,0,0,$numbers"
}

quick=0
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
  esac
done

ensure_packages "${packages[@]}"
build_and_test "$root/build"
if ((quick)); then
  echo "test.sh: all tests of the plain build passed (--quick: no sanitizers, no fuzzing)"
  exit 0
fi
# The seconds so far go with each pass, so that a slow one shows before it costs CI its limit.
echo "test.sh: the Windows build and its tests under Wine (${SECONDS}s so far)"
POTERIN_JOBS=$jobs "$root/build-windows.sh" --tests
"$root/tests/windows/run_wine_tests.sh" "$root/build" "$root/build-windows"
echo "test.sh: the browser build and its tests (${SECONDS}s so far)"
"$root/build-web.sh"
ctest --test-dir "$root/build-web" --output-on-failure "${ctest_limit[@]}" -j"$jobs"
echo "test.sh: the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer (${SECONDS}s so far)"
sanitize_and_test "$root/build-asan"
echo "test.sh: bounded fuzzing (${SECONDS}s so far)"
"$root/fuzz/run.sh" --build "$root/build-fuzz"
echo "test.sh: all tests passed in ${SECONDS}s"
