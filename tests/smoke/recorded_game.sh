# shellcheck shell=bash disable=SC2034  # what it sets is for the script that sources it
# Sourced by the real-window scripts that play a recorded game and check it with the lab
# (replay_smoke.sh, stalled_click.sh, presents_smoke.sh), with their arguments, after they
# set $me: takes PATH/TO/poterin PATH/TO/poterin-lab (sets poterin and lab), sources
# x_session.sh, and gives the game started in a folder with its clock held, its main dialog
# found and the ticks of a recording counted.

if [[ $# -ne 2 || ! -x $1 || ! -x $2 ]]; then
  echo "usage: $0 PATH/TO/poterin PATH/TO/poterin-lab" >&2
  exit 2
fi
poterin=$(realpath "$1")
lab=$(realpath "$2")
# shellcheck source=tests/smoke/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

# run_in DIR ARGS...: poterin with ARGS in DIR, its clock held at 00:41:22, where the world
# clears by itself at count 962 while no food falls on the field; sets game_pid.
run_in() {
  local dir=$1
  shift
  (cd "$dir" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 POTERIN_CLOCK=00:41:22 "$poterin" "$@") \
    2>>"$tmp/game.log" &
  game_pid=$!
}
windows() { xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true; }
window_count_is() { [[ $(windows | wc -l) -eq $1 ]]; }
# find_main: the main dialog's window (main_window) and its place on the screen (main_x, main_y).
main_window=""
main_x=0
main_y=0
find_main() {
  local w
  for w in $(windows); do
    if [[ $(xdotool getwindowname "$w" 2>/dev/null) == "ぽてりん Ver.1.0" ]]; then
      main_window=$w
      eval "$(xdotool getwindowgeometry --shell "$w")"
      main_x=$X
      main_y=$Y
      return 0
    fi
  done
  return 1
}
ticks_recorded() {  # FILE: the ticks the recording holds so far
  awk '$1 == "tick" { n += $2 } END { print n + 0 }' "$1" 2>/dev/null || echo 0
}
at_least_ticks() { (($(ticks_recorded "$1") >= $2)); }
