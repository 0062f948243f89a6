#!/usr/bin/env bash
# The real window on a private X server: starts poterin, checks its caption and its field by
# screenshot, opens and closes the About box through the system menu by mouse and by keyboard
# (two more OS windows), moves the window by 移動 and the arrow keys, outlives a popup that
# another client destroys, types a Japanese name into the score board,
# and ends it through the "終了" button, through Esc and by a double click on the caption icon,
# each of which must end the program
# with status 0. A second server with a tall screen checks the 2x scale, where the same click
# lands only if mouse coordinates are divided back. Without a display, or without a Japanese
# font, poterin must refuse with a message that says what to do. Under a window manager
# (openbox), a drag of the caption moves the window, also one the game sees only after its release.
# Usage: window_smoke.sh PATH/TO/poterin. Screenshots land in the working directory.
set -euo pipefail

if [[ $# -ne 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH/TO/poterin" >&2
  exit 2
fi
poterin=$(realpath "$1")
shots=$PWD
me=window_smoke
# shellcheck source=tests/smoke/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
require_tools Xvfb openbox xprop xdotool import convert compare od

# Where the main dialog's parts lie, window-relative at 1x: the frame is 3 pixels and the
# caption 19, so the client area starts at (3, 22); the field's white client area at client
# (20, 20); button 1 "終了" covers client x 94..161, y 407..451.
readonly client_x=3 client_y=22
readonly exit_button_x=$((client_x + 122)) exit_button_y=$((client_y + 430))
readonly title="ぽてりん Ver.1.0"

# shoot FILE: the whole screen as a PNG and as raw RGB beside it for reading pixels.
shoot() {
  import -window root "$1" && convert "$1" -depth 8 "rgb:$tmp/screen.rgb"
}

# pixel X Y: "R G B" of a screen pixel in the last shot.
pixel() {
  od -An -tu1 -j $((($2 * screen_width + $1) * 3)) -N3 "$tmp/screen.rgb" | xargs
}

# The window is found, and shows its caption (active: navy, or its gradient toward light blue).
window=""
win_x=0
win_y=0
caption_drawn() {
  shoot "$tmp/shot.png" || return 1
  local r g b
  read -r r g b <<<"$(pixel $((win_x + 450 * scale)) $((win_y + 8 * scale)))"
  ((b >= 128 && r <= 32 && b > g))
}

find_window() {
  window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1)
  [[ -n $window ]]
}

# launch: starts poterin in a scratch directory and waits for its drawn window.
launch() {
  start_game "$poterin"
  wait_for 15 find_window || fail "no window of poterin appeared"
  local name
  name=$(xdotool getwindowname "$window")
  [[ $name == "$title" ]] || fail "window title is '$name', not '$title'"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  win_x=$X
  win_y=$Y
  wait_for 10 caption_drawn || fail "the caption was not drawn in the active colour"
}

# expect_white CLIENT_X CLIENT_Y: a pixel of the field's client area is white.
expect_white() {
  local x=$((win_x + (client_x + $1) * scale)) y=$((win_y + (client_y + $2) * scale))
  local rgb
  rgb=$(pixel "$x" "$y")
  [[ $rgb == "255 255 255" ]] || fail "field pixel at client ($1, $2) is ($rgb), not white (scale $scale)"
}

click_exit_button() {
  xdotool mousemove $((win_x + exit_button_x * scale)) $((win_y + exit_button_y * scale))
  xdotool click 1
}

press_escape() {
  xdotool mousemove $((win_x + 100 * scale)) $((win_y + 100 * scale))
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key Escape
}

# expect_refusal WORDS... : the last run ended with status 1 and said all the words.
expect_refusal() {
  local status=$1
  shift
  ((status == 1)) || fail "poterin ended with status $status, not 1, when it could not start"
  local word
  for word in "$@"; do
    grep -qF -- "$word" "$tmp/refusal.log" || { cat "$tmp/refusal.log" >&2; fail "its message lacks '$word'"; }
  done
}

# No display: a plain message that points to the lab, not a crash.
status=0
(cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$poterin") \
  2>"$tmp/refusal.log" || status=$?
expect_refusal "$status" "no display" "poterin-lab run SCRIPT"
# Nothing of SDL's libraries comes before that message, not even without XDG_RUNTIME_DIR
# (libwayland's complaint about it).
status=0
(cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR timeout 10 "$poterin") \
  2>"$tmp/refusal.log" || status=$?
expect_refusal "$status" "no display"
[[ $(head -n 1 "$tmp/refusal.log") == "$(basename "$poterin"): no display found"* ]] ||
  { cat "$tmp/refusal.log" >&2; fail "something comes before the game's own message without a display"; }

# visible_windows: the ids of poterin's mapped windows, one a line.
visible_windows() {
  xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true
}

other_window=""
second_window_shown() {
  other_window=$(visible_windows | grep -vx "$window" | head -n 1)
  [[ -n $other_window ]]
}

window_gone() {
  ! visible_windows | grep -qx "$1"
}

only_main_window_left() {
  [[ $(visible_windows) == "$window" ]]
}

# A right click on the caption opens the system menu, a window of its own; its last item
# opens the About box, a second dialog window over the first; Enter closes it again.
open_about_box() {
  xdotool mousemove $((win_x + 200 * scale)) $((win_y + 10 * scale))
  xdotool click 3
  wait_for 5 second_window_shown || fail "no system menu window after a right click on the caption"
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$other_window")"
  xdotool mousemove $((X + 30 * scale)) $((Y + HEIGHT - 12 * scale))
  xdotool click 1
  local menu=$other_window
  wait_for 5 window_gone "$menu" || fail "the system menu stayed open after a click on its last item"
  wait_for 5 second_window_shown || fail "no About box after the system menu's last item"
  local name
  name=$(xdotool getwindowname "$other_window")
  [[ $name == "ﾊﾞｰｼﾞｮﾝ情報 plimet" ]] || fail "the window after the system menu is '$name', not the About box"
  shoot "$tmp/about.png"
  cp "$tmp/about.png" "$shots/window_smoke_about.png"
  xdotool key Return
  wait_for 5 only_main_window_left || fail "Enter did not close the About box"
}

# Alt+Space opens the system menu from the keyboard; Up wraps to its last item and Enter opens
# the About box; Enter closes it again.
open_about_box_by_keyboard() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key alt+space
  wait_for 5 second_window_shown || fail "no system menu window after Alt+Space"
  local menu=$other_window
  xdotool key Up Return
  wait_for 5 window_gone "$menu" || fail "the system menu stayed open after Up and Enter"
  wait_for 5 second_window_shown || fail "no About box after Alt+Space, Up, Enter"
  local name
  name=$(xdotool getwindowname "$other_window")
  [[ $name == "ﾊﾞｰｼﾞｮﾝ情報 plimet" ]] || fail "the window after Alt+Space, Up, Enter is '$name', not the About box"
  xdotool key Return
  wait_for 5 only_main_window_left || fail "Enter did not close the About box opened by keyboard"
}

# The window is at screen (X, Y) now; sets X, Y and the rest of its geometry.
window_at() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  ((X == $1 && Y == $2))
}

# choose_move HOW: opens the system menu (HOW "keyboard": Alt+Space; "mouse": a right click on
# the caption, as Alt+Space is the window manager's) and chooses 移動, with Enter on its first
# item or with its mnemonic M.
choose_move() {
  if [[ $1 == keyboard ]]; then
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key alt+space
  else
    xdotool mousemove $((win_x + 200 * scale)) $((win_y + 10 * scale))
    xdotool click 3
  fi
  wait_for 5 second_window_shown || fail "no system menu window for 移動 ($1)"
  local menu=$other_window
  if [[ $1 == keyboard ]]; then xdotool key Return; else xdotool key m; fi
  wait_for 5 window_gone "$menu" || fail "the system menu stayed open after choosing 移動 ($1)"
  # The keyboard went with the popup; without a window manager to give it back, we do. The
  # arrow keys that follow reach the window only once it has the keyboard again.
  [[ -n $wm_pid ]] || xdotool windowfocus --sync "$window" 2>/dev/null || true
  wait_for 5 has_keyboard || fail "the window did not get the keyboard back after 移動 ($1)"
}
has_keyboard() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]]; }

# expect_window_at DX DY WHAT: the window stands (DX, DY) from (win_x, win_y).
expect_window_at() {
  wait_for 5 window_at $((win_x + $1)) $((win_y + $2)) ||
    fail "after $3 the window is at ($X, $Y), not ($((win_x + $1)), $((win_y + $2)))"
}

# 移動: the arrow keys move the window 8 pixels a press; Enter leaves it there without
# reaching "終了"; Esc puts it back; a click leaves it too. The game stays: every later step
# (a click on "終了" where the window went, at the end) shows that it did.
keyboard_move() {
  local how=$1
  # The cursor rests where the last click of a move lands: on the field, or on the caption
  # where the menu was opened. Moved, the mouse would move the window too.
  if [[ $how == keyboard ]]; then
    xdotool mousemove $((win_x + (client_x + 250) * scale)) $((win_y + (client_y + 300) * scale))
  fi
  choose_move "$how"
  xdotool key Right Right Down
  expect_window_at 16 8 "移動, Right, Right, Down ($how)"
  xdotool key Return
  win_x=$X win_y=$Y
  choose_move "$how"
  xdotool key Left Left Up
  expect_window_at -16 -8 "移動, Left, Left, Up ($how)"
  xdotool key Escape
  expect_window_at 0 0 "Esc during 移動 ($how)"
  choose_move "$how"
  xdotool key Up
  expect_window_at 0 -8 "移動, Up ($how)"
  # A click ends the move there; it clicks nothing (no game runs, no caption drag starts).
  xdotool click 1
  expect_window_at 0 -8 "a click that ended 移動 ($how)"
  win_x=$X win_y=$Y
  kill -0 "$game_pid" 2>/dev/null || fail "poterin ended during 移動 ($how)"
  wait_for 5 caption_drawn || fail "the caption is not drawn where 移動 left the window ($how)"
}

# A window of ours that another client destroys (the system menu's popup, here) costs the game
# nothing: the X errors that follow are the game's to ignore, not Xlib's to end the program
# with. A press elsewhere then takes the menu away; the steps after this one need the game.
popup_destroyed_by_another_client() {
  xdotool mousemove $((win_x + 200 * scale)) $((win_y + 10 * scale))
  xdotool click 3
  wait_for 5 second_window_shown || fail "no system menu window after a right click on the caption"
  local menu=$other_window
  xdotool windowclose "$menu"
  wait_for 5 window_gone "$menu" || fail "the system menu's window survived xdotool windowclose"
  xdotool mousemove $((win_x + (client_x + 250) * scale)) $((win_y + (client_y + 300) * scale))
  xdotool click 1
  kill -0 "$game_pid" 2>/dev/null || fail "poterin ended when another client destroyed its popup"
}

# A left click at main-dialog client pixel (X, Y).
click_client() {
  xdotool mousemove $((win_x + (client_x + $1) * scale)) $((win_y + (client_y + $2) * scale))
  xdotool click 1
}

# Start, then the score board; text typed into its name edit, Japanese too, comes through the
# window system's text input and shows in the edit. Esc closes the board.
type_into_score_board() {
  click_client 60 430   # スタート
  sleep 0.3
  click_client 215 430  # スコア
  wait_for 5 second_window_shown || fail "no score board after a click on スコア"
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$other_window")"
  local edit="160x18+$((X + client_x + 12))+$((Y + client_y + 165))"
  xdotool mousemove $((X + client_x + 40)) $((Y + client_y + 172))
  xdotool click 1
  shoot "$tmp/board_before.png"
  xdotool type --delay 40 "abc ぽてりん"
  convert "$tmp/board_before.png" -crop "$edit" +repage "$tmp/edit_before.png"
  # A loaded machine may draw the typed text a while after xdotool returns.
  changed=""
  edit_shows_the_text() {
    shoot "$tmp/board_typed.png"
    convert "$tmp/board_typed.png" -crop "$edit" +repage "$tmp/edit_typed.png"
    changed=$(compare -metric AE "$tmp/edit_before.png" "$tmp/edit_typed.png" null: 2>&1 || true)
    [[ $changed =~ ^[0-9]+$ ]] && ((changed > 60))
  }
  wait_for 5 edit_shows_the_text ||
    fail "typing into the score board's name edit changed only ${changed:-no} pixels"
  cp "$tmp/board_typed.png" "$shots/window_smoke_typed.png"
  xdotool key Escape
  wait_for 5 only_main_window_left || fail "Esc did not close the score board"
}

# A left drag on the caption, in steps as a hand makes it, by (DX, DY). The window manager
# holds the pointer until it has seen the release; a loaded machine may leave it behind, and
# the next click would be its to swallow, so the drag is over only once it has caught up.
drag_caption() {
  local x=$((win_x + 200 * scale)) y=$((win_y + 10 * scale))
  xdotool mousemove "$x" "$y" mousedown 1
  xdotool mousemove $((x + $1 / 2)) $((y + $2 / 2))
  xdotool mousemove $((x + $1)) $((y + $2))
  xdotool mouseup 1
  wm_caught_up
}

# 1x: picture, then "終了"; then Esc.
scale=1
start_server 1024 768

# A display but no Japanese font: it says which package to install.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$tmp/fc-cache" \
  >"$tmp/no-fonts.conf"
status=0
(cd "$tmp" && env FONTCONFIG_FILE="$tmp/no-fonts.conf" SDL_VIDEODRIVER=x11 timeout 10 "$poterin") \
  2>"$tmp/refusal.log" || status=$?
expect_refusal "$status" "fonts-ipafont-gothic"

launch
cp "$tmp/shot.png" "$shots/window_smoke.png"
((X >= 0 && Y >= 0 && WIDTH > 0 && HEIGHT > 0)) || fail "odd window geometry ${WIDTH}x${HEIGHT}+$X+$Y"
expect_white 30 30
expect_white 300 300
open_about_box
open_about_box_by_keyboard
keyboard_move keyboard
popup_destroyed_by_another_client
type_into_score_board
click_exit_button
expect_exit "a click on 終了"
! grep -q "X Error" "$tmp/game.log" || fail "an X error reached Xlib's own handler"
width_1x=$WIDTH height_1x=$HEIGHT

launch
press_escape
expect_exit "Esc"

# A double click on the caption's icon: the first press opens the system menu, the second
# closes the window, and with it the program.
launch
xdotool mousemove $((win_x + 10 * scale)) $((win_y + 10 * scale))
xdotool click --repeat 2 --delay 100 1
expect_exit "a double click on the caption icon"

# 2x: a desktop twice as tall as a common one gets double-size pixels.
start_server 1920 2160
scale=2
launch
cp "$tmp/shot.png" "$shots/window_smoke_2x.png"
((WIDTH == 2 * width_1x && HEIGHT == 2 * height_1x)) ||
  fail "2x window is ${WIDTH}x${HEIGHT}, 1x was ${width_1x}x${height_1x}"
expect_white 30 30
expect_white 300 300
click_exit_button
expect_exit "a click on 終了 at 2x"

# Under a window manager the caption drags the window, and the game's own coordinates
# follow it: the click on "終了" lands at the window's new place.
start_server 1024 768
start_window_manager
scale=1
launch
drag_caption -100 100
wait_for 5 window_at $((win_x - 100)) $((win_y + 100)) ||
  fail "a drag of the caption by (-100, 100) left the window at ($X, $Y), from ($win_x, $win_y)"
win_x=$X
win_y=$Y
wait_for 5 caption_drawn || fail "the caption is not drawn where the window went"
# A game too busy to see the press before its release (stopped here) still takes the window
# where the hand did, and leaves it there: the window manager is not left carrying it with the
# bare pointer, holding on to the next click (which 移動 by mouse, next, must get).
kill -STOP "$game_pid"
drag_caption 60 -40
kill -CONT "$game_pid"
wait_for 5 window_at $((win_x + 60)) $((win_y - 40)) ||
  fail "a drag that the game saw late left the window at ($X, $Y), from ($win_x, $win_y)"
win_x=$X
win_y=$Y
xdotool mousemove $((win_x + 300)) $((win_y + 300))
wm_caught_up
window_at "$win_x" "$win_y" || fail "after a drag that the game saw late the window went with the pointer to ($X, $Y)"
wait_for 5 caption_drawn || fail "the caption is not drawn where the late drag left the window"
keyboard_move mouse
click_exit_button
expect_exit "a click on 終了 after a drag"

echo "window_smoke: passed"
