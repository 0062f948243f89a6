#!/usr/bin/env bash
# The Windows build under Wine, against the native build:
#  1. windows_tests.exe: CP932 against Windows' own code page 932, the files on the Windows API
#     (replacing an existing board, failed saves that leave the old one, Japanese paths, locks;
#     a read-only board, run as root without root's power over file permissions);
#  2. poterin-lab.exe on every committed script in tests/lab/scripts: traces and screenshots
#     identical, byte for byte, to the native lab's; a score entry with a Japanese name gives
#     the same "seiseki.sco" bytes, first on a new board and then replacing it with a second
#     entry; batches at several job counts give the native CSV, run after run; bench and soak
#     finish; the lab unpacked from the zip into an empty folder plays the same;
#  3. the real window on a private X server: poterin.exe starts, its main dialog is the native
#     first frame pixel for pixel, Start makes the count advance, a click in the field feeds,
#     and 終了 ends it with status 0; without its font it says why in a message box; under
#     a window manager its modal windows stay above their owners (owned_windows.sh);
#  4. the lab's Japanese on a console, and its bytes unchanged when redirected;
#  5. --speed 20 and 100: ticks a second under Wine against native, measured in the same run.
# Wine runs in a prefix of its own in the Windows build folder, made once (its first start is
# slow), and quiet (WINEDEBUG=-all). Every wait is for a condition, with a generous limit.
# Usage: run_wine_tests.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 NATIVE_BUILD_DIR WINDOWS_BUILD_DIR" >&2
  exit 2
fi
native=$(realpath "$1")
windows=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
me=run_wine_tests
# shellcheck source=tests/smoke/x_session.sh
source "$root/tests/smoke/x_session.sh"
require_tools wine wineserver Xvfb xdotool import convert compare unzip

export WINEPREFIX=$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_cleanup() {
  cleanup
  wineserver -k 2>/dev/null || true
}
trap wine_cleanup EXIT
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "$me: making the Wine prefix (once)"
  env -u DISPLAY wineboot --init >/dev/null 2>&1 || true
  wineserver -w
  [[ -f $WINEPREFIX/system.reg ]] || fail "wineboot made no prefix in $WINEPREFIX"
fi

passed=0
pass() {
  echo "$me: ok: $*"
  passed=$((passed + 1))
}

# ---- 1. the Windows test program ------------------------------------------------------------
# Its own waits are bounded; this bounds a hang anywhere else, Wine's first start included.
(cd "$windows/tests/windows" && timeout 300 wine ./windows_tests.exe --gtest_brief=1) || fail "windows_tests.exe failed"
pass "windows_tests.exe"

# Root opens any file for writing, so Wine run as root takes writing into a read-only board and
# that test skips. As root it runs once more without root's power over file permissions, for
# wineserver too (it opens the files): it must run and pass there, not skip.
if ((EUID == 0)); then
  readonly_test=WindowsFiles.AReadOnlyBoardIsLeftAsItIs
  wineserver -k 2>/dev/null || true
  wineserver -w
  (cd "$windows/tests/windows" &&
     timeout 300 setpriv --bounding-set=-dac_override,-dac_read_search,-fowner \
       wine ./windows_tests.exe --gtest_filter="$readonly_test" >"$tmp/readonly.log" 2>&1) ||
    { cat "$tmp/readonly.log" >&2; fail "$readonly_test failed without root's power over permissions"; }
  wineserver -k 2>/dev/null || true
  wineserver -w
  grep -q "SKIPPED" "$tmp/readonly.log" && { cat "$tmp/readonly.log" >&2; fail "$readonly_test skipped even without root's power over permissions"; }
  grep -q "PASSED.* 1 test" "$tmp/readonly.log" || { cat "$tmp/readonly.log" >&2; fail "$readonly_test did not run"; }
  pass "$readonly_test, run as root without its power over permissions"
fi

# ---- 2. the lab, native and under Wine -------------------------------------------------------
# same_files A B WHAT: A and B are the same bytes.
same_files() {
  cmp -s "$1" "$2" || fail "$3: the Windows build's $(basename "$2") differs from the native one"
}

# play LAB DIR SCRIPT ARGS...: runs a lab script in DIR (made if need be), stdout to DIR/out.
play() {
  local lab=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  if [[ $lab == *.exe ]]; then
    (cd "$dir" && wine "$lab" run "$@" >out 2>err) || { cat "$dir/err" >&2; fail "$lab run $*"; }
  else
    (cd "$dir" && "$lab" run "$@" >out 2>err) || { cat "$dir/err" >&2; fail "$lab run $*"; }
  fi
}

for script in "$root"/tests/lab/scripts/*.txt; do
  name=$(basename "$script" .txt)
  args=("$script" --trace trace.jsonl --fitness fitness.csv --shot 1:first.png --shot 100:t100.png)
  play "$native/poterin-lab" "$tmp/lab/$name/native" "${args[@]}"
  play "$windows/poterin-lab.exe" "$tmp/lab/$name/windows" "${args[@]}"
  for f in out trace.jsonl fitness.csv first.png t100.png; do same_files "$tmp/lab/$name/native/$f" "$tmp/lab/$name/windows/$f" "$name"; done
  pass "$name: trace, fitness rows and shots identical"
done

# Recordings made to harm, verified by the Windows lab: the native statuses and messages,
# nothing written (FIFOs and devices are POSIX files, left to the native table).
bash "$root/tests/replay/hostile_recordings.sh" --no-devices wine "$windows/poterin-lab.exe" >"$tmp/hostile.log" 2>&1 ||
  { cat "$tmp/hostile.log" >&2; fail "poterin-lab.exe verify on hostile recordings"; }
pass "verify refuses or bounds the hostile recordings as natively"

# A cleared game with a name typed in: the board, new and then replaced by a second entry.
{ echo "entry ぽてりん Wine"; cat "$root/tests/lab/scripts/full_game.txt"; } >"$tmp/entry1.txt"
{ echo "entry 二回目の名前"; cat "$root/tests/lab/scripts/full_game.txt"; } >"$tmp/entry2.txt"
for build in native windows; do
  lab=$native/poterin-lab
  [[ $build == windows ]] && lab=$windows/poterin-lab.exe
  play "$lab" "$tmp/board/$build" "$tmp/entry1.txt"
  cp "$tmp/board/$build/seiseki.sco" "$tmp/board/$build/first.sco"
  play "$lab" "$tmp/board/$build" "$tmp/entry2.txt"
done
[[ -s $tmp/board/native/first.sco ]] || fail "the native lab wrote no board"
same_files "$tmp/board/native/first.sco" "$tmp/board/windows/first.sco" "a new board"
same_files "$tmp/board/native/seiseki.sco" "$tmp/board/windows/seiseki.sco" "a replaced board"
cmp -s "$tmp/board/windows/first.sco" "$tmp/board/windows/seiseki.sco" && fail "the second entry did not replace the board"
ls "$tmp/board/windows" | grep -q '\.tmp$' && fail "a temporary file was left beside the board"
pass "seiseki.sco: same bytes, new and replaced"

# batch at several job counts, drawn and undrawn: tiny batches, each run many times, since a
# fault as a worker thread ends shows in only some runs (and may still leave the CSV and
# status 0 behind: stderr must stay empty). Every CSV is the native lab's, byte for byte.
repeats=${POTERIN_WINE_BATCH_REPEATS:-10}
for draw in all none; do
  for jobs in 1 2 8; do
    args=(batch --games 4 --ticks 12 --policy random --rate 0.5 --draw "$draw" --jobs "$jobs" --csv b.csv)
    dir=$tmp/batch/$draw-$jobs
    mkdir -p "$dir/native" "$dir/windows"
    (cd "$dir/native" && "$native/poterin-lab" "${args[@]}" >out 2>err) || { cat "$dir/native/err" >&2; fail "poterin-lab ${args[*]}"; }
    for ((run = 1; run <= repeats; run++)); do
      rm -f "$dir/windows/b.csv"
      (cd "$dir/windows" && wine "$windows/poterin-lab.exe" "${args[@]}" >out 2>err) ||
        { cat "$dir/windows/err" >&2; fail "run $run of poterin-lab.exe ${args[*]} failed"; }
      [[ ! -s $dir/windows/err ]] || { cat "$dir/windows/err" >&2; fail "run $run of poterin-lab.exe ${args[*]} said more than its summary"; }
      same_files "$dir/native/b.csv" "$dir/windows/b.csv" "batch --draw $draw --jobs $jobs (run $run)"
      same_files "$dir/native/out" "$dir/windows/out" "batch --draw $draw --jobs $jobs (run $run)"
    done
  done
done
pass "batch at --jobs 1, 2 and 8, drawn and undrawn, $repeats runs each: the native CSV and summary"
python3 "$root/tests/lab/csv_readers_test.py" wine "$windows/poterin-lab.exe" || fail "the Windows batch's files read otherwise"
pass "the Windows batch's CSV and JSON summary read through Python's csv and json"
# bench and soak play games on threads of their own too.
(cd "$tmp" && wine "$windows/poterin-lab.exe" bench --ticks 100 --repeats 1 --batch-ticks 10 --jobs 2 >bench.out 2>bench.err) ||
  { cat "$tmp/bench.err" >&2; fail "poterin-lab.exe bench"; }
[[ ! -s $tmp/bench.err ]] || { cat "$tmp/bench.err" >&2; fail "poterin-lab.exe bench wrote to stderr"; }
grep -q '^     2 jobs: ' "$tmp/bench.out" || fail "poterin-lab.exe bench measured no games side by side"
(cd "$tmp" && wine "$windows/poterin-lab.exe" soak --ticks 300 >soak.out 2>soak.err) ||
  { cat "$tmp/soak.err" >&2; fail "poterin-lab.exe soak"; }
grep -q 'every invariant held' "$tmp/soak.out" || fail "poterin-lab.exe soak did not finish"
pass "bench and soak run to their end"

# The zip as a user gets it, unpacked into an empty folder: the lab finds its font there.
zip=$(ls "$windows"/poterin-*-windows-x64.zip 2>/dev/null | head -n 1)
[[ -n $zip ]] || fail "no zip in $windows"
mkdir -p "$tmp/unzipped"
(cd "$tmp/unzipped" && unzip -q "$zip")
unpacked=$(ls -d "$tmp"/unzipped/poterin-*-windows-x64)
for f in poterin.exe poterin-lab.exe ipagp.ttf IPA_Font_License_Agreement_v1.0.txt 取り説.htm manual/running.png; do
  [[ -f $unpacked/$f ]] || fail "the zip has no $f"
done
[[ ! -f $root/LICENSE || -f $unpacked/LICENSE.txt ]] || fail "the zip has no LICENSE.txt"
ls "$unpacked" | grep -qi '\.dll$' && fail "the zip holds a DLL"
# The game's readme and the licence end every line as Windows does; the readme says, in
# Japanese and in English, how to start the game, where the board is, and that nothing installs.
for f in README.txt LICENSE.txt; do
  [[ -s $unpacked/$f ]] || fail "the zip has no $f"
  ! grep -qv $'\r$' "$unpacked/$f" || fail "$f has a line without a CRLF end"
done
for words in "poterin.exe をダブルクリック" "インストールは要りません" "seiseki.sco" \
             "double-click" "poterin.exe" "Nothing needs installing" "seiseki.sco in the folder of poterin.exe"; do
  grep -qF -- "$words" "$unpacked/README.txt" || fail "README.txt does not say '$words'"
done
play "$unpacked/poterin-lab.exe" "$tmp/fromzip" "$root/tests/lab/scripts/full_game.txt" --trace trace.jsonl --shot 100:t100.png
same_files "$tmp/lab/full_game/native/trace.jsonl" "$tmp/fromzip/trace.jsonl" "the unpacked zip"
same_files "$tmp/lab/full_game/native/t100.png" "$tmp/fromzip/t100.png" "the unpacked zip"
pass "the unpacked zip plays the same"

# ---- 3. the real window ----------------------------------------------------------------------
# The native first frame: the main dialog before anything happens.
echo "shot $tmp/first_frame.png" >"$tmp/first.txt"
play "$native/poterin-lab" "$tmp/first" "$tmp/first.txt"

# Wine's desktop process outlives the programs that started it, and the lab's started it
# without a display: a fresh one has to start on this server.
wineserver -k 2>/dev/null || true
wineserver -w
start_server 1024 768
# SDL's video driver on Windows is its own, whatever start_game asks of a Linux SDL.
cat >"$tmp/poterin-wine" <<WRAPPER
#!/bin/sh
exec env -u SDL_VIDEODRIVER wine "$unpacked/poterin.exe"
WRAPPER
chmod +x "$tmp/poterin-wine"
start_game "$tmp/poterin-wine"

window=""
find_window() {
  window=$(xdotool search --onlyvisible --name "ぽてりん" 2>/dev/null | head -n 1)
  [[ -n $window ]]
}
wait_for 60 find_window || fail "no window of poterin.exe appeared under Wine"
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ ${WIDTH}x$HEIGHT == $(identify -format %wx%h "$tmp/first_frame.png") ]] ||
  fail "the window is ${WIDTH}x$HEIGHT, not the size of the native first frame"

# grab FILE: the window's rectangle of the screen.
grab() { import -window root "$tmp/screen.png" && convert "$tmp/screen.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$1"; }
# differs A B [GEOMETRY]: the two pictures (or that part of them) differ in some pixel.
differs() {
  local a=$1 b=$2
  if [[ -n ${3:-} ]]; then
    convert "$1" -crop "$3" +repage "$tmp/a.png" && convert "$2" -crop "$3" +repage "$tmp/b.png"
    a=$tmp/a.png b=$tmp/b.png
  fi
  local n
  n=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
  [[ $n =~ ^[0-9]+$ ]] && ((n > 0))
}
matches_first_frame() { grab "$tmp/window.png" && ! differs "$tmp/window.png" "$tmp/first_frame.png"; }
wait_for 60 matches_first_frame || fail "the main dialog under Wine is not the native first frame (see $tmp/window.png)"
pass "the window under Wine is the native first frame, pixel for pixel"

# Window-relative points: the client area starts at (3, 22); スタート, 終了 and the COUNT box
# sit below the field; the field's client area starts at client (20, 20).
readonly start_x=53 start_y=451 exit_x=125 exit_y=452 count_box=56x26+255+443
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
click "$start_x" "$start_y"
grab "$tmp/started.png"
count_moves() { grab "$tmp/now.png" && differs "$tmp/started.png" "$tmp/now.png" "$count_box"; }
wait_for 30 count_moves || fail "the count did not advance after スタート"
pass "スタート starts the game: the count advances"

# A left click in an empty corner of the field puts plain food there, drawn at once.
field_point=(3+20+290 22+20+290)
fx=$((field_point[0])) fy=$((field_point[1]))
grab "$tmp/before_food.png"
click "$fx" "$fy"
food_drawn() { grab "$tmp/after_food.png" && differs "$tmp/before_food.png" "$tmp/after_food.png" "9x9+$((fx - 4))+$((fy - 4))"; }
wait_for 30 food_drawn || fail "a click in the field drew no food"
pass "a click in the field feeds"

# The score board over the running game: a name typed into its edit, Japanese too, comes
# through SDL's text input on Windows and shows in the edit; Esc closes the board.
readonly score_x=218 score_y=452
board=""
board_shown() {
  board=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | grep -vx "$window" | head -n 1)
  [[ -n $board ]]
}
board_gone() { ! xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | grep -vqx "$window"; }
click "$score_x" "$score_y"
wait_for 30 board_shown || fail "no score board after a click on スコア"
main_x=$X main_y=$Y
eval "$(xdotool getwindowgeometry --shell "$board")"
readonly edit_crop="160x18+15+187"  # the name edit, window-relative
xdotool mousemove $((X + 43)) $((Y + 194)) click 1
grab "$tmp/board_before.png"
xdotool type --delay 40 "abc ぽてりん"
name_shown() {
  grab "$tmp/board_typed.png" || return 1
  convert "$tmp/board_before.png" -crop "$edit_crop" +repage "$tmp/edit_before.png"
  convert "$tmp/board_typed.png" -crop "$edit_crop" +repage "$tmp/edit_typed.png"
  local n
  n=$(compare -metric AE "$tmp/edit_before.png" "$tmp/edit_typed.png" null: 2>&1 || true)
  [[ $n =~ ^[0-9]+$ ]] && ((n > 60))
}
wait_for 30 name_shown || fail "typing into the score board's name edit under Wine showed nothing"
xdotool key Escape
wait_for 30 board_gone || fail "Esc did not close the score board"
X=$main_x Y=$main_y
eval "$(xdotool getwindowgeometry --shell "$window")"
pass "a Japanese name typed into the score board shows in its edit"

click "$exit_x" "$exit_y"
exited() { ! kill -0 "$game_pid" 2>/dev/null; }
wait_for 30 exited || fail "poterin.exe still runs 30 s after 終了"
status=0
wait "$game_pid" || status=$?
game_pid=""
((status == 0)) || fail "poterin.exe ended with status $status after 終了"
pass "終了 ends poterin.exe with status 0"

# Without its font beside it, the windowed program, which has no console, says why in a
# message box, and ends with status 1 once it is closed.
mkdir -p "$tmp/nofont"
cp "$unpacked/poterin.exe" "$tmp/nofont/"
cat >"$tmp/poterin-wine" <<WRAPPER
#!/bin/sh
exec env -u SDL_VIDEODRIVER wine "$tmp/nofont/poterin.exe"
WRAPPER
start_game "$tmp/poterin-wine"
find_box() {
  window=$(xdotool search --onlyvisible --name "^poterin$" 2>/dev/null | head -n 1)
  [[ -n $window ]]
}
wait_for 60 find_box || fail "poterin.exe without its font showed no message box"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" Return
wait_for 30 exited || fail "poterin.exe still runs 30 s after its message box was closed"
status=0
wait "$game_pid" || status=$?
game_pid=""
((status == 1)) || fail "poterin.exe without its font ended with status $status, not 1"
grep -q "no Japanese font found" "$tmp/game.log" || fail "poterin.exe without its font gave no reason on standard error"
pass "without its font, poterin.exe says so in a message box and ends with status 1"

# ---- 4. the lab's text on a console ---------------------------------------------------------------
# Under a terminal (script gives it one) Wine makes the lab's stdout a console: its --help,
# Japanese included, reads as the native one does, line for line (Wine's console draws spaces
# as cursor moves, so lines are compared without them). Redirected, the bytes are the native
# ones exactly.
LANG=C.UTF-8 script -qfec "wine $windows/poterin-lab.exe --help" /dev/null >"$tmp/console.raw" 2>&1 </dev/null ||
  fail "poterin-lab.exe --help on a console failed"
sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\x1b\][^\x07]*\x07//g; s/[[:space:]]//g' "$tmp/console.raw" >"$tmp/console.txt"
"$native/poterin-lab" --help >"$tmp/help.native"
japanese=0
while IFS= read -r line; do
  LC_ALL=C grep -q '[^ -~]' <<<"$line" || continue
  japanese=$((japanese + 1))
  squeezed=${line//[[:space:]]/}
  grep -qF -- "$squeezed" "$tmp/console.txt" || fail "the console shows no line '$line' of --help (see $tmp/console.raw)"
done <"$tmp/help.native"
((japanese > 0)) || fail "the native --help has no Japanese line to compare"
# (The usage line names the program as it was started, a path of each system.)
wine "$windows/poterin-lab.exe" --help 2>/dev/null | grep -v '^Usage: ' >"$tmp/help.windows"
grep -v '^Usage: ' "$tmp/help.native" >"$tmp/help.native.rest"
same_files "$tmp/help.native.rest" "$tmp/help.windows" "--help redirected"
pass "the lab's Japanese reads on a console; redirected it is the native bytes"

# ---- 5. --speed: ticks a second under Wine against native, in the same run -------------------
# rate PROGRAM SPEED: the ticks a second of a game started with --speed SPEED, over the time
# its recording takes to count SPEED x 20 more ticks (two seconds when it keeps up).
rate() {
  stop_server
  start_server 1024 768
  rm -rf "$tmp/work"
  cat >"$tmp/poterin-rate" <<WRAPPER
#!/bin/sh
exec $1 --record rate.txt --speed $2
WRAPPER
  chmod +x "$tmp/poterin-rate"
  start_game "$tmp/poterin-rate"
  wait_for 60 find_window || fail "no window for --speed $2 ($1)"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  click "$start_x" "$start_y"
  ticks() { sed -n 's/^tick \([0-9]*\).*/\1/p' "$tmp/work/rate.txt" 2>/dev/null | tail -n 1; }
  counting() { [[ $(ticks) -gt 0 ]]; }
  wait_for 30 counting || fail "the game did not count ticks at --speed $2 ($1)"
  local n0 t0 target
  n0=$(ticks) t0=$(date +%s%N) target=$((n0 + $2 * 20))
  reached() { (($(ticks) >= target)); }
  wait_for 60 reached || fail "at --speed $2 the game did not count $(($2 * 20)) ticks in a minute ($1)"
  measured=$(( ($(ticks) - n0) * 1000000000 / ($(date +%s%N) - t0) ))
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  wineserver -k 2>/dev/null || true
  wineserver -w
}
find_window() {
  window=$(xdotool search --onlyvisible --name "Ver\.1\.0" 2>/dev/null | head -n 1)
  [[ -n $window ]]
}
# Bounds that a loaded machine keeps: waits as coarse as the system's default timer period
# give half the native rate at --speed 20; at --speed 100 the machine's limit decides.
for row in "20 80" "100 50"; do
  read -r speed percent <<<"$row"
  rate "$native/poterin" "$speed"
  native_rate=$measured
  rate "env -u SDL_VIDEODRIVER wine $unpacked/poterin.exe" "$speed"
  wine_rate=$measured
  echo "$me: --speed $speed: $native_rate ticks a second natively, $wine_rate under Wine"
  ((wine_rate * 100 >= native_rate * percent)) ||
    fail "at --speed $speed Wine ran $wine_rate ticks a second, under $percent % of native $native_rate"
done
pass "--speed 20 and 100 under Wine keep up with native"

# Owned windows under a window manager, as natively: the board and its message boxes stay
# over the main dialog whatever is clicked (tests/smoke/owned_windows.sh, on a server of its own).
stop_server
wineserver -k 2>/dev/null || true
wineserver -w
cat >"$tmp/poterin-wine" <<WRAPPER
#!/bin/sh
exec env -u SDL_VIDEODRIVER wine "$unpacked/poterin.exe"
WRAPPER
bash "$root/tests/smoke/owned_windows.sh" --wine "$tmp/poterin-wine" || fail "owned windows under Wine"
wineserver -k 2>/dev/null || true
pass "the score board and its message boxes stay above their owners under a window manager"

echo "$me: all $passed checks passed"
