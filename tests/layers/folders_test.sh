#!/usr/bin/env bash
# The folders are the layers: nothing includes from a layer above its own, and the framework
# names no game. Usage: folders_test.sh SOURCE_DIR
set -uo pipefail
root=$1
cd "$root" || exit 1

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# folder | the folders whose headers it must not include
rows=("framework|app sim display scores res script replay lab web"
      "app sim display scores res|script replay lab web"
      "script|app sim display scores res replay lab web"
      "replay|lab web"
      "lab|web")
for row in "${rows[@]}"; do
  IFS='|' read -r folders above <<<"$row"
  for folder in $folders; do
    for up in $above; do
      found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$up/" "$folder" --include='*.h' --include='*.cpp')
      # The game program's entry point in replay/ runs the lab (poterin --play).
      [[ $folder == replay && $up == lab ]] && found=$(grep -v '^replay/main\.cpp:' <<<"$found")
      [[ -z $found ]] || fail "$folder/ includes from $up/: $found"
    done
  done
done

names=$(grep -rnIiE 'poterin|seiseki|ぽてりん' framework)
[[ -z $names ]] || fail "framework/ names the game: $names"

if ((failures)); then
  exit 1
fi
echo "every folder includes only from the layers under it, and framework/ names no game"
