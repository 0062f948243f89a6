#!/bin/bash
# Rewrites the golden pictures of display or framework (tests/golden/WHICH/*.png) from the
# current code: builds WHICH_tests and runs its golden cases with POTERIN_UPDATE_GOLDEN=1. Look
# at every picture it writes before committing it.
#   update_goldens.sh display|framework [BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
case ${1:-} in
  display) cases='*Golden*' ;;
  framework) cases='Golden.*' ;;
  *) echo "usage: $0 display|framework [BUILD]" >&2; exit 2 ;;
esac
build="${2:-$root/build-goldens}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target "$1_tests"
POTERIN_UPDATE_GOLDEN=1 "$build/tests/$1_tests" --gtest_filter="$cases"
ls -l "$root/tests/golden/$1"
