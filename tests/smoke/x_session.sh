# Sourced by the real-window scripts (window_smoke.sh, monkey.sh, tools/measure_window.sh):
# a private X server, the game started in a work directory of its own and its end awaited,
# and everything they started taken down on any exit. Set $me (the name for messages) before sourcing;
# $fail_note, if set, is added to every failure.

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$me: $tool is not installed (./test.sh installs it)" >&2; exit 1; }
  done
}

tmp=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
cleanup() {
  [[ -n $game_pid ]] && kill -9 "$game_pid" 2>/dev/null || true
  stop_server
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "$me: $*${fail_note:-}" >&2
  if [[ -s $tmp/game.log ]]; then
    echo "--- poterin's stderr:" >&2
    cat "$tmp/game.log" >&2
  fi
  exit 1
}

# Polls a command every 0.1 s until it succeeds or the seconds run out.
wait_for() {
  local tries=$(($1 * 10))
  shift
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# start_server WIDTH HEIGHT: a fresh Xvfb on a free display number; sets DISPLAY.
screen_width=0
start_server() {
  stop_server
  screen_width=$1
  : >"$tmp/displayfd"
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset \
    3>"$tmp/displayfd" >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 10 test -s "$tmp/displayfd" || { cat "$tmp/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -n 1 "$tmp/displayfd")"
}

wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# start_window_manager: openbox on the server; stop_server ends it.
start_window_manager() {
  openbox --sm-disable >"$tmp/wm.log" 2>&1 &
  wm_pid=$!
  wait_for 10 wm_running || { cat "$tmp/wm.log" >&2; fail "openbox did not start"; }
}

# wm_caught_up: waits until the window manager has handled everything that reached it before.
# It handles its events in order, so once it has answered a request sent now (a change of the
# number of desktops, which nothing here uses), it has, say, seen the release that ends a drag
# and let go of the pointer; a click before that would be its, not the game's.
wm_desktops() {
  xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | awk '{ print $3 }'
}
wm_caught_up() {
  local want=$(($(wm_desktops) == 4 ? 5 : 4))
  xdotool set_num_desktops "$want"
  wait_for 10 eval '[[ $(wm_desktops) == "$want" ]]' || fail "the window manager did not answer a request in 10 s"
}

# Ends the window manager, if one was started, and the X server.
stop_server() {
  if [[ -n $wm_pid ]]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# start_game POTERIN [ARGS...]: the game in $tmp/work, where it keeps its score file; sets game_pid.
start_game() {
  mkdir -p "$tmp/work"
  (cd "$tmp/work" && exec env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$@") 2>"$tmp/game.log" &
  game_pid=$!
}

game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }
# expect_exit WHAT [SECONDS]: the game ends within SECONDS (10) of WHAT, with status 0.
expect_exit() {
  wait_for "${2:-10}" game_ended || fail "poterin still runs ${2:-10} s after $1"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  ((status == 0)) || fail "poterin ended with status $status after $1"
}
