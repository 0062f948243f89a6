#!/usr/bin/env bash
# The real window's figures on a private X server: how soon the first frame shows after the
# program starts, how much of one core a running game takes, and how much memory it holds.
# Usage: tools/measure_window.sh PATH/TO/poterin [SECONDS [WIDTHxHEIGHT [POTERIN ARGS...]]]
#   SECONDS       how long the running game is watched for CPU (default 10)
#   WIDTHxHEIGHT  the X screen (default 1024x768; 1920x2160 gives the 2x scale)
#   POTERIN ARGS  for the game, say --speed 100
# The game records into a pipe, whose ticks are counted, so that ticks a second and CPU a
# tick come with the share of a core (a recording into a pipe is one short write a tick, some
# 2 µs; into a file on ext4 it costs some 10 µs a tick more).
# Goals: first frame within 0.3 s, under 1% of one core while a game runs, under 50 MB.
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH/TO/poterin [SECONDS [WIDTHxHEIGHT]]" >&2
  exit 2
fi
poterin=$(realpath "$1")
watch=${2:-10}
screen=${3:-1024x768}
game_args=("${@:4}")
me=measure_window
# shellcheck source=tests/smoke/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/smoke/x_session.sh"
require_tools Xvfb xdotool import

readonly title="ぽてりん Ver.1.0"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_server "${screen%x*}" "${screen#*x}"

# One screen pixel as "R G B".
pixel() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 rgb:- 2>/dev/null | od -An -tu1 | xargs
}

# ---- first frame: mapped, then painted (the caption in its active navy) ----
started=$(now_ms)
# Into a pipe a recording writes each tick as a line of its own, "tick 1". The pipe is a plain
# one, not a named pipe on disk (whose every write updates the inode's time through the
# file system's journal), and its reader takes what came every 10 ms instead of waiting in a
# read (which has each tick's write wake it): the game's CPU is then the game's.
exec 3> >(perl -MFcntl -MTime::HiRes=sleep -e '
  fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK) or die "fcntl: $!";
  open(my $out, ">>", $ARGV[0]) or die "$ARGV[0]: $!";
  while (1) {
    my $n = sysread(STDIN, my $buffer, 1 << 20);
    if (!defined $n) { sleep 0.01; next; }
    last if $n == 0;
    syswrite($out, $buffer) == $n or die "$ARGV[0]: $!";
  }' "$tmp/recorded")
: >"$tmp/recorded"
# Games start at noon, one that clears in no fewer than 30,000 ticks unfed: a clear during the
# watch would open the score board over the game, stop the ticks and hold 終了.
start_game env POTERIN_CLOCK=12:00:00 "$poterin" --record /dev/fd/3 "${game_args[@]}"
exec 3>&-
window=""
while [[ -z $window ]]; do
  (($(now_ms) - started < 15000)) || fail "no window appeared in 15 s"
  window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] || sleep 0.005
done
mapped=$(($(now_ms) - started))
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$((WIDTH >= 1100 ? 2 : 1))
painted=""
polls=0
while [[ -z $painted ]]; do
  (($(now_ms) - started < 15000)) || fail "the caption was not painted in 15 s"
  read -r r g b <<<"$(pixel $((X + 400 * scale)) $((Y + 8 * scale)))"
  polls=$((polls + 1))
  if [[ -n ${b:-} ]] && ((b >= 128 && r <= 32 && b > g)); then painted=$(($(now_ms) - started)); fi
done
poll_start=$(now_ms)
pixel 0 0 >/dev/null
poll_ms=$(($(now_ms) - poll_start))
[[ $(xdotool getwindowname "$window") == "$title" ]] || fail "the window is not the game's"

# ---- a running game: CPU over the watch, memory ----
# /proc/PID/stat fields 14 and 15: user and system time in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
# The ticks recorded so far, as long as nothing but ticks is (no click during the watch).
tick_line="tick 1"
ticks() { echo $(($(stat -c %s "$tmp/recorded") / (${#tick_line} + 1))); }
xdotool mousemove $((X + (3 + 48) * scale)) $((Y + (22 + 430) * scale)) click 1  # スタート
sleep 1
before=$(cpu_ticks)
ticks_before=$(ticks)
t0=$(now_ms)
sleep "$watch"
after=$(cpu_ticks)
ticks_after=$(ticks)
elapsed=$(($(now_ms) - t0))
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status")
hwm_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")
count_shown=$(xdotool getwindowname "$window")  # still there

# ---- end through 終了 ----
xdotool mousemove $((X + (3 + 122) * scale)) $((Y + (22 + 430) * scale)) click 1
for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "poterin did not end through 終了"
status=0
wait "$game_pid" || status=$?
game_pid=""

cpu_pct=$(awk -v d=$((after - before)) -v hz="$hz" -v ms="$elapsed" 'BEGIN {printf "%.2f", 100 * d / hz / (ms / 1000)}')
game_ticks=$((ticks_after - ticks_before))
tick_rate=$(awk -v n="$game_ticks" -v ms="$elapsed" 'BEGIN {printf "%.1f", n / (ms / 1000)}')
tick_cpu=$(awk -v d=$((after - before)) -v hz="$hz" -v n="$game_ticks" 'BEGIN {if (n > 0) printf "%.1f µs", 1e6 * d / hz / n; else print "-"}')
echo "poterin ${game_args[*]} on a ${screen} X screen (scale ${scale}x), window ${WIDTH}x${HEIGHT}, load $(cut -d' ' -f1-3 /proc/loadavg):"
echo "  window mapped        ${mapped} ms after start"
echo "  first frame painted  ${painted} ms after start (goal 300 ms; each check of the screen takes ~${poll_ms} ms, ${polls} checks)"
echo "  CPU while a game runs: $((after - before)) ticks of 1/${hz} s in $((elapsed / 1000)).$((elapsed % 1000 / 100)) s = ${cpu_pct}% of one core (goal under 1%)"
echo "  ticks while watched: ${game_ticks} = ${tick_rate} a second, ${tick_cpu} of CPU a tick"
echo "  memory: VmRSS $((rss_kb / 1024)).$((rss_kb % 1024 * 10 / 1024)) MB, peak VmHWM $((hwm_kb / 1024)).$((hwm_kb % 1024 * 10 / 1024)) MB (goal under 50 MB)"
echo "  exit through 終了: status ${status}"
[[ -n $count_shown ]]
