#!/bin/bash
# Rewrites the framework's golden pictures (tests/golden/framework/*.png) from the current
# code: builds framework_tests and runs its golden cases with POTERIN_UPDATE_GOLDEN=1. Look at
# every picture it writes before committing it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-goldens}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target framework_tests
POTERIN_UPDATE_GOLDEN=1 "$build/tests/framework_tests" --gtest_filter='Golden.*'
ls -l "$root/tests/golden/framework"
