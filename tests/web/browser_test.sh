#!/usr/bin/env bash
# The page in headless Chromium (browser_test.mjs), with puppeteer-core installed from the
# npm registry into the build folder at the version tests/web/package-lock.json pins.
#   browser_test.sh SITE NATIVE_LAB ROOT NODE_FOLDER
set -euo pipefail
site=$1 lab=$2 root=$3 modules=$4
if ! command -v npm >/dev/null; then
  script_name=browser_test.sh
  # shellcheck source=../../tools/debian_packages.sh
  source "$root/tools/debian_packages.sh"
  ensure_packages npm
fi
mkdir -p "$modules"
if ! cmp -s "$root/tests/web/package-lock.json" "$modules/package-lock.json" ||
   [[ ! -d $modules/node_modules/puppeteer-core ]]; then
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$root/tests/web/browser_test.mjs" --site "$site" --lab "$lab" --root "$root" \
  --modules "$modules/node_modules"
