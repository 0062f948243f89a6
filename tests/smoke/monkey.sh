#!/usr/bin/env bash
# A monkey on the real window: on a private X server, poterin takes random clicks of both
# buttons all over its client area and random keys for a bounded time, with a right click on
# the caption or Alt+Space now and then to open the system menu. Whatever else opens (the
# system menu, the score dialog, a message box) is dismissed without ending the program.
# Afterwards the game must still be there and still running (its field changes between two
# screenshots), and "終了" must end it with status 0. The game was recorded all along, and the
# recording must verify headless as complete, consistent and replayed to its end: what the
# monkey did, busy moments of the game included, replays as the game it was.
# Never sent: Esc, Enter, Space (which presses a focused "終了"), Alt+F4, and the letters
# C, M and A, which choose items of an open system menu. Never clicked: "終了" and the
# main window's caption, whose close box ends the program.
# Usage: monkey.sh PATH/TO/poterin [SECONDS [SEED]]. MONKEY_SECONDS and MONKEY_SEED work too.
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH/TO/poterin [SECONDS [SEED]]" >&2
  exit 2
fi
poterin=$(realpath "$1")
seconds=${2:-${MONKEY_SECONDS:-15}}
seed=${3:-${MONKEY_SEED:-$(date +%s)}}
me=monkey
fail_note=" (seed $seed)"
# shellcheck source=tests/smoke/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
require_tools Xvfb xdotool import convert cmp
RANDOM=$((seed % 32768))
echo "monkey: $seconds s, seed $seed"

# Where the main dialog's parts lie at 1x, window-relative, as the game lays them out: the
# client area, "スタート" (1001) and "終了" (1), whose whole rectangle the clicks keep off.
layout_tool=${DIALOG_LAYOUT:-$(dirname "$poterin")/dialog_layout}
[[ -x $layout_tool ]] || { echo "$me: $layout_tool is missing (it is built beside poterin)" >&2; exit 2; }
layout=$("$layout_tool")
rect_of() { awk -v id="$1" '$1 == id { print $2, $3, $4, $5 }' <<<"$layout"; }
read -r client_x client_y _ _ <<<"$(rect_of client)"
read -r start_l start_t start_r start_b <<<"$(rect_of 1001)"
read -r exit_l exit_t exit_r exit_b <<<"$(rect_of 1)"
readonly client_x client_y
readonly start_x=$(((start_l + start_r) / 2)) start_y=$(((start_t + start_b) / 2))
readonly exit_x=$(((exit_l + exit_r) / 2)) exit_y=$(((exit_t + exit_b) / 2))
readonly title="ぽてりん Ver.1.0"
# Keys that cannot end the program whatever has the focus.
readonly keys=(b d e f g h i j k l n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9
  Tab shift+Tab Left Right Up Down BackSpace Delete Home End Prior Next Insert F1 F2 F5
  shift+Left ctrl+Home minus period slash)

alive() { kill -0 "$game_pid" 2>/dev/null; }

# gone WHEN: fails, saying with which status the game ended.
gone() {
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  fail "poterin ended with status $status $1"
}

visible_windows() { xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true; }

main_window=""
find_main() {
  local w
  for w in $(visible_windows); do
    if [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$title" ]]; then
      main_window=$w
      return 0
    fi
  done
  return 1
}

# The other visible windows of the game, one a line.
extra_windows() { visible_windows | grep -vx "$main_window" || true; }
only_main_left() { [[ -z $(extra_windows) ]]; }

# geometry WINDOW: sets X Y WIDTH HEIGHT.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# dismiss WINDOW: closes a popup or dialog of the game without touching the main window's
# buttons. A menu popup goes away at a press outside it; a dialog (score dialog, message box,
# About box) at a click on its own close box, the last 20 pixels of its caption.
dismiss() {
  local X Y WIDTH HEIGHT menu_x menu_y menu_w menu_h
  geometry "$1" || return 0
  if [[ -z $(xdotool getwindowname "$1" 2>/dev/null) && $HEIGHT -lt 120 ]]; then
    menu_x=$X menu_y=$Y menu_w=$WIDTH menu_h=$HEIGHT
    geometry "$main_window"
    # A field point beside the popup: the field's left or right half, whichever is free.
    local px=$((X + client_x + 20 + 60)) py=$((Y + client_y + 20 + 150))
    if ((px >= menu_x - 5 && px <= menu_x + menu_w + 5)); then px=$((X + client_x + 20 + 250)); fi
    click_at "$px" "$py" 1
  else
    click_at $((X + WIDTH - 12)) $((Y + 12)) 1
  fi
}

# Dismisses whatever else is open until only the main window is left.
dismiss_all() {
  local tries=0 w
  while ! only_main_left; do
    alive || gone "while dismissing its windows"
    ((tries++ < 40)) || fail "could not dismiss: $(extra_windows | xargs)"
    w=$(extra_windows | tail -n 1)
    [[ -n $w ]] && dismiss "$w"
    dismissed=$((dismissed + 1))
    sleep 0.1
  done
}

# field_shot FILE: the field's pixels only, as raw RGB.
field_shot() {
  local X Y WIDTH HEIGHT
  geometry "$main_window"
  import -window root -crop "300x300+$((X + client_x + 20))+$((Y + client_y + 20))" +repage \
    -depth 8 "rgb:$1"
}

click_at() {  # click_at X Y BUTTON (screen)
  xdotool mousemove "$1" "$2" click --delay 0 "$3"
}

start_server 1024 768
lab=$(dirname "$poterin")/poterin-lab
[[ -x $lab ]] || { echo "$me: $lab is missing (it is built beside poterin)" >&2; exit 2; }
start_game "$poterin" --record "$tmp/monkey.txt"
wait_for 15 find_main || fail "no window of poterin appeared"
geometry "$main_window"
win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT

click_at $((win_x + start_x)) $((win_y + start_y)) 1
actions=0 menus=0 clicks=0 presses=0 dismissed=0
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
  alive || gone "after $actions actions"
  # A dialog opened by a click (the score dialog, a message box) takes the next few actions
  # itself, which is harmless; now and then it is closed so that the main window gets its turn.
  ((actions % 6 == 0)) && dismiss_all
  roll=$((RANDOM % 100))
  if ((roll < 55)); then
    # Anywhere in the client area but on "終了" (window-relative x, y).
    while :; do
      x=$((client_x + RANDOM % (win_w - 2 * client_x))) y=$((client_y + RANDOM % (win_h - client_y - client_x)))
      ((x >= exit_l && x < exit_r && y >= exit_t && y < exit_b)) || break
    done
    click_at $((win_x + x)) $((win_y + y)) $((RANDOM % 2 == 0 ? 1 : 3))
    clicks=$((clicks + 1))
  elif ((roll < 90)); then
    xdotool windowfocus "$main_window" 2>/dev/null || true
    xdotool key "${keys[RANDOM % ${#keys[@]}]}"
    presses=$((presses + 1))
  elif ((roll < 95)); then
    dismiss_all
    # The system menu from the caption (away from the icon and the close box), or Alt+Space.
    if ((RANDOM % 2 == 0)); then
      click_at $((win_x + 60 + RANDOM % (win_w - 140))) $((win_y + 10)) 3
    else
      xdotool windowfocus "$main_window" 2>/dev/null || true
      xdotool key alt+space
    fi
    # Waits for the popup, so that nothing else lands on it, and dismisses it.
    if wait_for 1 eval '! only_main_left'; then
      menus=$((menus + 1))
      dismiss_all
    fi
  else
    click_at $((win_x + start_x)) $((win_y + start_y)) 1
  fi
  actions=$((actions + 1))
  sleep 0.0$((RANDOM % 3))
done
echo "monkey: $actions actions: $clicks clicks, $presses keys, $menus system menus, $dismissed windows dismissed"

alive || gone "after $actions actions"
dismiss_all
find_main || fail "the main window is gone"
# Still running: a Start (harmless when a game runs) and the field changes with the ticks.
click_at $((win_x + start_x)) $((win_y + start_y)) 1
sleep 0.3
dismiss_all
field_shot "$tmp/a.rgb"
changed() {
  field_shot "$tmp/b.rgb" && ! cmp -s "$tmp/a.rgb" "$tmp/b.rgb"
}
wait_for 5 changed || fail "the field did not change in 5 s: the game no longer runs"
import -window root "$tmp/last.png" && cp "$tmp/last.png" "$PWD/monkey_last.png" 2>/dev/null || true

click_at $((win_x + exit_x)) $((win_y + exit_y)) 1
expect_exit "a click on 終了"
"$lab" verify "$tmp/monkey.txt" >"$tmp/verify.txt" 2>&1 ||
  { cp "$tmp/monkey.txt" "$PWD/monkey_recording.txt" 2>/dev/null || true
    fail "the monkey's recording does not verify: $(cat "$tmp/verify.txt")"; }
echo "monkey: $(cat "$tmp/verify.txt")"
echo "monkey: passed"
