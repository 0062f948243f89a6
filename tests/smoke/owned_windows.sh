#!/usr/bin/env bash
# Owned windows under a window manager (openbox) on a private X server: the score board,
# opened over the running game, and the message boxes about its file (a folder stands in its
# place) are transient for their owner, of the dialog type, in the modal state and
# off the taskbar; the main dialog is none of these. Clicks on the main dialog and on the
# board, both disabled meanwhile, leave the stacking order (the window manager's, read with
# xprop) and the pixels on the screen as they were: nothing covers the message box. Enter
# and Esc then close the two, and 終了 ends the game with status 0.
# Usage: owned_windows.sh [--wine] PROGRAM, where PROGRAM starts the game in the current
# directory (poterin itself, or with --wine a wrapper that runs poterin.exe under Wine, which
# tells the window manager of no modal state: Windows has none, only owners and disabling).
set -euo pipefail

wine=0
if [[ ${1:-} == --wine ]]; then
  wine=1
  shift
fi
if [[ $# -ne 1 || ! -x $1 ]]; then
  echo "usage: $0 [--wine] PROGRAM" >&2
  exit 2
fi
program=$(realpath "$1")
me=owned_windows
# shellcheck source=tests/smoke/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
require_tools Xvfb openbox xprop xdotool import convert compare

# Window-relative points at 1x (dialog_layout 102 and 181): the main dialog's スタート, 終了
# and スコア, a point of its field; the board's クリア.
readonly start_at=(53 451) exit_at=(130 451) score_at=(205 451) field_at=(40 120)
readonly clear_at=(229 111)

# The game's top-level windows that are mapped: SDL names their class after the program,
# Wine after the exe.
visible_windows() { xdotool search --onlyvisible --class poterin 2>/dev/null || true; }

main=""
main_shown() {
  main=$(xdotool search --onlyvisible --name "Ver\.1\.0" 2>/dev/null | head -n 1)
  [[ -n $main ]]
}

newest=""
# A mapped window of the game's that is none of the given ones.
new_window_shown() {
  local w known
  for w in $(visible_windows); do
    known=0
    for k in "$@"; do [[ $w == "$k" ]] && known=1; done
    if ((known == 0)); then
      newest=$w
      return 0
    fi
  done
  return 1
}

geometry() { xdotool getwindowgeometry --shell "$1"; }

# click WINDOW X Y: a left click at a window-relative point.
click() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(geometry "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# property WINDOW NAME: the property's value as xprop prints it after its "=" (or ":").
property() { xprop -id "$1" "$2" 2>/dev/null | sed 's/^[^=:]*[=:] *//'; }

# expect_owned WINDOW OWNER WHAT: transient for OWNER, a dialog, modal, not on the taskbar.
expect_owned() {
  local transient type state
  transient=$(property "$1" WM_TRANSIENT_FOR)
  [[ $transient == *"$(printf '0x%x' "$2")"* ]] || fail "$3 is transient for '$transient', not its owner $(printf '0x%x' "$2")"
  type=$(property "$1" _NET_WM_WINDOW_TYPE)
  [[ $type == _NET_WM_WINDOW_TYPE_DIALOG* ]] || fail "$3 is of type '$type', not a dialog"
  state=$(property "$1" _NET_WM_STATE)
  ((wine)) || [[ $state == *_NET_WM_STATE_MODAL* ]] || fail "$3 is not in the modal state ('$state')"
  [[ $state == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "$3 has a taskbar entry of its own ('$state')"
}

# The window manager's stacking order, bottom first, as the client windows' ids in decimal.
stacking() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//; s/,/ /g'); do
    printf '%d\n' "$id"
  done
}

# stacked_above UPPER LOWER: UPPER is above LOWER in the window manager's order.
stacked_above() {
  local order upper lower
  order=$(stacking)
  upper=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
  lower=$(grep -nx "$2" <<<"$order" | cut -d: -f1)
  [[ -n $upper && -n $lower ]] && ((upper > lower))
}

# shot_of WINDOW FILE: what the screen shows in the window's rectangle.
shot_of() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(geometry "$1")"
  import -window root "$tmp/screen.png" && convert "$tmp/screen.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$2"
}

same_picture() {
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [[ $n == 0 ]]
}

# still_shown WINDOW PICTURE: the screen shows the window as in PICTURE, nothing over it.
still_shown() { shot_of "$1" "$tmp/now.png" && same_picture "$tmp/$1.png" "$tmp/now.png"; }
# settled WINDOW: two shots in a row of the window's rectangle are the same; keeps the last.
settled() {
  shot_of "$1" "$tmp/a.png" && shot_of "$1" "$tmp/b.png" && same_picture "$tmp/a.png" "$tmp/b.png" &&
    cp "$tmp/b.png" "$tmp/$1.png"
}

start_server 1024 768
start_window_manager
# A folder where the board file should be: every read and write of it fails.
mkdir -p "$tmp/work/seiseki.sco"
start_game "$program"
wait_for 60 main_shown || fail "no main dialog appeared"
[[ $(property "$main" _NET_WM_STATE) != *SKIP_TASKBAR* ]] || fail "the main dialog has no taskbar entry"
[[ $(property "$main" WM_TRANSIENT_FOR) == *"not found"* ]] || fail "the main dialog is transient for a window"

click "$main" "${start_at[@]}"
click "$main" "${score_at[@]}"
# The board reads its file before it shows: the message box about it comes first, owned by
# the main dialog; then the board. Its クリア cannot replace a folder: a second message box,
# owned by the board.
wait_for 30 new_window_shown "$main" || fail "no message box about the board file after スコア"
expect_owned "$newest" "$main" "the message box of the board's opening"
xdotool key Return
wait_for 30 new_window_shown "$main" "$newest" || fail "no score board after the message box"
board=$newest
expect_owned "$board" "$main" "the score board"
click "$board" "${clear_at[@]}"
wait_for 30 new_window_shown "$main" "$board" || fail "no message box after クリア"
box=$newest
expect_owned "$box" "$board" "the message box of クリア"
wait_for 30 stacked_above "$box" "$board" || fail "the message box is not above the score board"
wait_for 30 stacked_above "$board" "$main" || fail "the score board is not above the main dialog"
wait_for 30 settled "$board" || fail "the score board's pixels do not settle"
wait_for 30 settled "$box" || fail "the message box's pixels do not settle"

# Clicks on the disabled owners: the modal window stays in front, its pixels and the board's
# as they were once its caption has flashed.
for owner in "$main" "$board"; do
  if [[ $owner == "$main" ]]; then
    click "$main" "${field_at[@]}"
    what="a click on the main dialog"
  else
    click "$board" 20 10
    what="a click on the score board's caption"
  fi
  wait_for 30 stacked_above "$box" "$board" || fail "after $what the message box is below the score board"
  wait_for 30 stacked_above "$board" "$main" || fail "after $what the score board is below the main dialog"
  wait_for 30 still_shown "$box" || fail "after $what the message box is covered"
  wait_for 30 still_shown "$board" || fail "after $what the score board is covered"
done

xdotool key Return
wait_for 30 eval '! visible_windows | grep -qx "$box"' || fail "Enter did not close the message box"
xdotool key Escape
wait_for 30 eval '! visible_windows | grep -qx "$board"' || fail "Esc did not close the score board"
click "$main" "${exit_at[@]}"
expect_exit "a click on 終了" 30
echo "$me: passed"
