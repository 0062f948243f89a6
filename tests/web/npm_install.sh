# Sourced: npm_install ROOT FOLDER installs puppeteer-core into FOLDER/node_modules from the
# npm registry, at the versions tests/web/package-lock.json pins, unless it is there already.
# The browser tests run side by side and each installs on a fresh build folder: one at a time,
# or two npm runs write the same node_modules and one of them fails.
npm_install() {
  local root=$1 folder=$2
  mkdir -p "$folder"
  (
    flock 9
    if ! command -v npm >/dev/null; then
      script_name=npm_install
      # shellcheck source=../../tools/debian_packages.sh
      source "$root/tools/debian_packages.sh"
      ensure_packages npm
    fi
    if ! cmp -s "$root/tests/web/package-lock.json" "$folder/package-lock.json" ||
       [[ ! -d $folder/node_modules/puppeteer-core ]]; then
      cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$folder/"
      (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
    fi
  ) 9>"$folder/.install.lock"
}
