#!/usr/bin/env bash
# The page in headless Chromium (browser_test.mjs, or the test file named last), with
# puppeteer-core installed from the npm registry into the build folder.
#   browser_test.sh SITE NATIVE_LAB ROOT NODE_FOLDER [TEST.mjs]
set -euo pipefail
site=$1 lab=$2 root=$3 modules=$4 test=${5:-browser_test.mjs}
# shellcheck source=npm_install.sh
source "$root/tests/web/npm_install.sh"
npm_install "$root" "$modules"
exec node "$root/tests/web/$test" --site "$site" --lab "$lab" --root "$root" \
  --modules "$modules/node_modules"
