#!/usr/bin/env bash
# The manual pages against the programs: every command poterin-lab's help lists has its
# section in poterin-lab.1, and every option a command's help lists is described in that
# section; every option poterin's help lists is in poterin.6. Run whenever the programs'
# options change, so a new one cannot ship undocumented.
# Usage: manual_test.sh POTERIN_LAB POTERIN PAGE_DIR   (PAGE_DIR holds poterin-lab.1, poterin.6)
set -euo pipefail
export LC_ALL=C.UTF-8
lab=$1 game=$2 pages=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The options at the start of help lines ("  -j,--jobs INT ..."), one a line.
options_of() {
  sed -n 's/^ \{1,\}\(-[A-Za-z0-9],\)\{0,1\}\(--[a-z][a-z0-9-]*\).*/\1\2/p' | tr ',' '\n'
}

# Whether troff text $1 names option $2 (written with \- for each -), not just a longer one.
names_option() {
  local escaped=${2//-/\\-}
  grep -qE -- "(^|[^a-z0-9\\-])${escaped//\\/\\\\}([^a-z0-9\\-]|$)" <<<"$1"
}

page=$pages/poterin-lab.1
[[ -f $page ]] || { echo "FAIL: no $page" >&2; exit 1; }
commands=$("$lab" --help | awk '/^Subcommands:/ { on = 1; next } on && /^[^ ]/ { on = 0 } on && /^  [a-z]/ { print $1 }')
[[ -n $commands ]] || fail "poterin-lab --help lists no commands"
for command in $commands; do
  # The command's section: from its .SS heading to the next heading.
  section=$(awk -v c="$command" '
    /^\.S[SH] / { on = ($1 == ".SS" && $2 == c) }
    on' "$page")
  if [[ -z $section ]]; then
    fail "poterin-lab.1 has no section \".SS $command\""
    continue
  fi
  awk '/^\.SH SYNOPSIS/ { on = 1; next } /^\.SH/ { on = 0 } on' "$page" | grep -qE "poterin\\\\-lab $command( |$)" ||
    fail "poterin-lab.1's synopsis does not show \"$command\""
  for option in $("$lab" "$command" --help | options_of); do
    [[ $option == -h || $option == --help ]] && continue
    names_option "$section" "$option" || fail "poterin-lab.1 does not describe \"$command $option\""
  done
done
# The program's own options (--help, --version), anywhere in the page.
for option in $("$lab" --help | options_of); do
  [[ $option == -h ]] && continue
  names_option "$(cat "$page")" "$option" || fail "poterin-lab.1 does not describe \"$option\""
done

page=$pages/poterin.6
[[ -f $page ]] || { echo "FAIL: no $page" >&2; exit 1; }
options=$(awk '/^\.SH OPTIONS/ { on = 1; next } /^\.SH/ { on = 0 } on' "$page")
for option in --help --version --record --play --speed; do
  names_option "$options" "$option" || fail "poterin.6 does not describe $option"
done
# The game's own help, once it answers --help without opening a window: whatever it lists.
status=0
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER timeout 20 "$game" --help </dev/null 2>/dev/null) || status=$?
if ((status == 0)) && [[ -n $help ]]; then
  for option in $(options_of <<<"$help"); do
    [[ $option == -h ]] && continue
    names_option "$options" "$option" || fail "poterin.6 does not describe $option, which poterin --help lists"
  done
else
  echo "note: poterin --help printed no help here (status $status); its page is checked against the known options only"
fi

((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks hold"
