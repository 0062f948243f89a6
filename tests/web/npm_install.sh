# Sourced: npm_install ROOT FOLDER installs puppeteer-core into FOLDER/node_modules from the
# npm registry, at the versions tests/web/package-lock.json pins, unless it is there already.
npm_install() {
  local root=$1 folder=$2
  if ! command -v npm >/dev/null; then
    script_name=npm_install
    # shellcheck source=../../tools/debian_packages.sh
    source "$root/tools/debian_packages.sh"
    ensure_packages npm
  fi
  mkdir -p "$folder"
  if ! cmp -s "$root/tests/web/package-lock.json" "$folder/package-lock.json" ||
     [[ ! -d $folder/node_modules/puppeteer-core ]]; then
    cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$folder/"
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
