#!/usr/bin/env bash
# A game recorded in the real window and watched again there, on a private X server. With the
# clock held at 00:41:22 the world clears by itself at count 962 as long as no food falls
# on the field, so xdotool only has to click: Start, a click beside the field, the name typed
# into the board by keys; then a second game fed on the field, and the board opened by "スコア",
# where the screen stands still while the game's timer is stopped. The game is ended there.
# The recording must verify headless to the count the board took, the entry's own replay must
# be kept beside the board, and poterin --play must come to the very same screen, pixel for
# pixel, without writing to its board; "終了" and Esc stop watching.
# Usage: replay_smoke.sh PATH/TO/poterin PATH/TO/poterin-lab
set -euo pipefail

me=replay_smoke
# shellcheck source=tests/smoke/recorded_game.sh
source "$(dirname "${BASH_SOURCE[0]}")/recorded_game.sh"
require_tools Xvfb xdotool import compare python3

# Window-relative points of the main dialog at 1x: its client area starts at (3, 22);
# "スタート" and "スコア" are centred at (54, 451) and (206, 451); "終了" at (131, 451).
readonly client_x=3 client_y=22
readonly speed=20
readonly name=tester

click_at() {  # window-relative X Y on the main dialog, button
  xdotool mousemove $((main_x + $1)) $((main_y + $2)) click "$3"
}
click_client() { click_at $((client_x + $1)) $((client_y + $2)) "$3"; }

start_server 1024 768
blank=$tmp/blank.sco
python3 -c 'import sys; sys.stdout.buffer.write((b" " * 31 + b"\0") * 20)' >"$blank"

# ---- the recording ------------------------------------------------------------------------
mkdir -p "$tmp/rec"
cp "$blank" "$tmp/rec/seiseki.sco"
rec=$tmp/rec/game.txt
run_in "$tmp/rec" --record "$rec" --speed "$speed"
wait_for 15 find_main || fail "no window of poterin appeared"
grep -q "poterin: the clock runs at x$speed, $((speed * 10)) ticks a second" "$tmp/game.log" ||
  fail "the speed is not said: $(cat "$tmp/game.log")"
click_at 54 451 1  # スタート
wait_for 10 at_least_ticks "$rec" 5 || fail "the recording shows no ticks after Start"
click_client 8 200 1  # beside the field: no food, the world is left alone
# The clear opens the board: Tab twice to the name, the name, Tab to "登録", Space presses it.
wait_for 60 window_count_is 2 || fail "no board opened for a clear"
board=$(windows | tail -n 1)
xdotool windowfocus "$board" 2>/dev/null || true
xdotool key Tab Tab
xdotool type "$name"
xdotool key Tab space
entered() { grep -q "0961\.\.\.\.$name" "$tmp/rec/seiseki.sco"; }
wait_for 10 entered || fail "the board did not take 0961 $name: $(od -c "$tmp/rec/seiseki.sco" | head -2)"
xdotool key Escape
wait_for 10 window_count_is 1 || fail "the board did not close on Esc"
# A second game, fed on the field (plain and scramble food), then the board from "スコア".
click_at 54 451 1
for point in "100 100 1" "200 150 3" "150 250 1"; do
  before=$(ticks_recorded "$rec")
  read -r x y button <<<"$point"
  click_client "$x" "$y" "$button"
  wait_for 10 at_least_ticks "$rec" $((before + 20)) || fail "the game stopped ticking"
done
click_at 206 451 1
wait_for 10 window_count_is 2 || fail "no board opened by スコア"
# The screen stands still under the board (no tick runs): two shots in a row alike, and that
# is the last screen of the game.
still_screen() {
  import -window root "$tmp/a.png" && import -window root "$tmp/recorded.png" &&
    [[ $(compare -metric AE "$tmp/a.png" "$tmp/recorded.png" null: 2>&1) == 0 ]]
}
wait_for 10 still_screen || fail "the screen does not stand still under the board"
kill -TERM "$game_pid"
expect_exit "it was asked to end"
tail -n 1 "$rec" | grep -qx "# end" || fail "the recording does not end with its end note: $(tail -n 3 "$rec")"

# ---- verified headless: to the count the board took -------------------------------------
"$lab" verify "$rec" >"$tmp/verify.txt" || fail "verify refused the recording: $(cat "$tmp/verify.txt")"
grep -q 'cleared at count 962, entered 0961 as "tester"' "$tmp/verify.txt" ||
  fail "verify says: $(cat "$tmp/verify.txt")"
kept=$tmp/rec/seiseki-replays/0961-$name.txt
[[ -f $kept ]] || fail "no replay kept beside the board: $(ls -R "$tmp/rec")"
"$lab" verify --json "$kept" >"$tmp/kept.json" || fail "the kept replay does not verify: $(cat "$tmp/kept.json")"
grep -q '"count":962,"entries":\[{"count":961,"name":"tester"}\]' "$tmp/kept.json" || fail "kept replay: $(cat "$tmp/kept.json")"

# ---- watched again: the same last screen --------------------------------------------------
mkdir -p "$tmp/play"
cp "$blank" "$tmp/play/seiseki.sco"
run_in "$tmp/play" --play "$rec" --speed "$speed"
same_screen() {
  import -window root "$tmp/played.png" || return 1
  [[ $(compare -metric AE "$tmp/played.png" "$tmp/recorded.png" null: 2>&1) == 0 ]]
}
wait_for 90 same_screen || {
  compare "$tmp/played.png" "$tmp/recorded.png" "$PWD/replay_smoke_diff.png" 2>/dev/null || true
  cp "$tmp/played.png" "$PWD/replay_smoke_played.png"
  cp "$tmp/recorded.png" "$PWD/replay_smoke_recorded.png"
  fail "the replay did not come to the recorded screen (replay_smoke_*.png)"
}
cmp -s "$blank" "$tmp/play/seiseki.sco" || fail "the replay wrote to its board"
[[ ! -e $tmp/play/seiseki-replays ]] || fail "the replay kept a replay of its own"
find_main
click_at 131 451 1  # 終了 stops watching
expect_exit "終了 at the end of the replay"
# Esc stops watching at any moment, here soon after the replay began.
run_in "$tmp/play" --play "$rec"
wait_for 15 find_main || fail "no window for the second replay"
xdotool mousemove $((main_x + 100)) $((main_y + 100))
xdotool windowfocus "$main_window" 2>/dev/null || true
xdotool key Escape
expect_exit "Esc during the replay"
echo "$me: recorded, verified and replayed to the same screen"
