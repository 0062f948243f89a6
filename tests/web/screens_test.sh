#!/usr/bin/env bash
# The page on phones, tablets and desktops, by touch, and in two tabs (screens_test.mjs), with
# puppeteer-core installed from the npm registry into the build folder.
#   screens_test.sh SITE NATIVE_LAB ROOT NODE_FOLDER
set -euo pipefail
site=$1 lab=$2 root=$3 modules=$4
# shellcheck source=npm_install.sh
source "$root/tests/web/npm_install.sh"
npm_install "$root" "$modules"
exec node "$root/tests/web/screens_test.mjs" --site "$site" --lab "$lab" --root "$root" \
  --modules "$modules/node_modules"
