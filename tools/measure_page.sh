#!/usr/bin/env bash
# The page's weight, time to its first frame and CPU, in headless Chromium
# (tools/measure_page.mjs). Builds the browser version first.
#   tools/measure_page.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/build-web.sh" >/dev/null
# shellcheck source=../tests/web/npm_install.sh
source "$root/tests/web/npm_install.sh"
npm_install "$root" "$root/build-web/node"
exec node "$root/tools/measure_page.mjs" --site "$root/build-web/site" \
  --modules "$root/build-web/node/node_modules" --runs "${1:-5}"
