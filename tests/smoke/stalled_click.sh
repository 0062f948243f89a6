#!/usr/bin/env bash
# A click the game handles late, in the real window: on a private X server, poterin records a
# game while it is stopped (SIGSTOP) between a click on the field and its handling, and the
# pointer moves on to "終了" meanwhile, as when a busy machine holds the game for a moment.
# The game takes the click where the pointer is when it reads it; the recording must keep
# where the press went down, so that its replay presses the field again, not "終了": it must
# verify as complete and replayed to its end.
# Usage: stalled_click.sh PATH/TO/poterin PATH/TO/poterin-lab
set -euo pipefail
me=stalled_click
# shellcheck source=tests/smoke/recorded_game.sh
source "$(dirname "${BASH_SOURCE[0]}")/recorded_game.sh"
require_tools Xvfb xdotool

layout=$("$(dirname "$poterin")/dialog_layout")
rect_of() { awk -v id="$1" '$1 == id { print $2, $3, $4, $5 }' <<<"$layout"; }
read -r client_x client_y _ _ <<<"$(rect_of client)"
read -r start_l start_t start_r start_b <<<"$(rect_of 1001)"
read -r exit_l exit_t exit_r exit_b <<<"$(rect_of 1)"
rec=$tmp/rec.txt

start_server 1024 768
mkdir -p "$tmp/work"
run_in "$tmp/work" --record "$rec"
wait_for 15 find_main || fail "no window of poterin appeared"
xdotool mousemove $((main_x + (start_l + start_r) / 2)) $((main_y + (start_t + start_b) / 2)) click 1
wait_for 20 at_least_ticks "$rec" 5 || fail "the game did not start: $(cat "$rec")"

# Stopped between the press and its handling; the pointer is on "終了" when the game reads it.
field_x=$((main_x + client_x + 100)) field_y=$((main_y + client_y + 100))
kill -STOP "$game_pid"
xdotool mousemove "$field_x" "$field_y" click 1
xdotool mousemove $((main_x + (exit_l + exit_r) / 2)) $((main_y + (exit_t + exit_b) / 2))
kill -CONT "$game_pid"
has_click() { grep -q '^left ' "$rec"; }
wait_for 20 has_click || fail "the click was not recorded: $(cat "$rec")"
grep -qE '^left 100 100 -?[0-9]+ -?[0-9]+$' "$rec" ||
  fail "the click is not recorded where it went down, with where the game read it: $(grep '^left' "$rec")"
# The game goes on: a few ticks more, then "終了" ends it for real.
after=$(($(ticks_recorded "$rec") + 5))
wait_for 20 at_least_ticks "$rec" "$after" || fail "the game stopped ticking after the click"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended on the late click"
xdotool click 1
expect_exit "a click on 終了" 20

status=0
"$lab" verify "$rec" >"$tmp/verify.txt" 2>&1 || status=$?
((status == 0)) || fail "the recording of the game does not verify (status $status): $(cat "$tmp/verify.txt")"
grep -q "stopped early" "$tmp/verify.txt" && fail "$(cat "$tmp/verify.txt")"
echo "$me: $(grep '^left' "$rec"); $(cat "$tmp/verify.txt")"
