#!/usr/bin/env bash
# poterin's own command line, without a display: --version and --help answer at once with
# status 0, anything it does not take is refused with a short usage and status 2, and a
# recording that cannot be read is named.
# Usage: program_cli_test.sh PATH/TO/poterin VERSION
set -euo pipefail
poterin=$1 version=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# run ARGS...: sets status, out and err of poterin without any display.
run() {
  status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$poterin" "$@" 2>"$tmp") || status=$?
  err=$(cat "$tmp")
}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

run --version
[[ $status == 0 && $out == "poterin $version" ]] || fail "--version: status $status, '$out'"
run --help
[[ $status == 0 && $out == *"usage: poterin [--record FILE] [--speed N]"* && $out == *"--play FILE"* ]] ||
  fail "--help: status $status, '$out'"
for args in "--bogus" "extra" "--speed 0" "--record" "--record a --play b" "--help=1"; do
  # shellcheck disable=SC2086
  run $args
  [[ $status == 2 ]] || fail "'$args' ended with $status, not 2"
  [[ $err == *"usage: poterin"* && $(wc -l <<<"$err") -le 4 ]] || fail "'$args' said: $err"
  [[ -z $out ]] || fail "'$args' wrote to stdout: $out"
done
run --play /nonexistent/game.txt
[[ $status == 2 && $err == *"cannot read /nonexistent/game.txt"* ]] || fail "--play of a missing file: $status, $err"
printf 'clock 00:41:22\nstart\njump 3\n' >"$tmp.bad"
run --play "$tmp.bad"
[[ $status == 2 && $err == *"line 3: unknown command"* ]] || fail "--play of a bad script: $status, $err"
printf 'clock 00:41:22\nstart\ntick 5\nlef' >"$tmp.cut"
run --play "$tmp.cut"
# Cut in its last line it is playable: the program goes on to the display, which is not there.
[[ $status == 1 && $err == *"ends in half a line"* && $err == *"no display"* ]] || fail "--play of a cut recording: $status, $err"
# A recording is somebody else's file: a lab command in it is refused before any window opens,
# and what it names stays as it was (a symlink is not followed to make its target).
printf 'keep me\n' >"$tmp.victim"
ln -s "$tmp.target" "$tmp.link"
for shot in "shot $tmp.victim" "shot $tmp.link main" "entry mallory"; do
  printf 'clock 00:41:22\nstart\ntick 5\n%s\n# end\n' "$shot" >"$tmp.evil"
  run --play "$tmp.evil"
  [[ $status == 2 && $err == *"line 4: \"${shot%% *}\" is a lab command"* && $err != *"no display"* ]] ||
    fail "--play of a recording with '$shot': $status, $err"
done
[[ $(cat "$tmp.victim") == "keep me" && ! -e $tmp.target ]] || fail "--play of a hostile recording wrote a file"
# What is no recording is refused at once, before a byte of it is read or a window opens.
mkfifo "$tmp.fifo"
printf 'clock 00:41:22\nstart\ntick 100000000\n' >"$tmp.long"
printf 'clock 00:41:22\nstart\ntick 600\n' >"$tmp.short"
truncate -s 300M "$tmp.big"
while IFS='|' read -r args says want; do
  # shellcheck disable=SC2086
  run $args
  [[ $status == "$want" && $err == *"$says"* ]] || fail "$args: $status, $err"
done <<EOF
--play /dev/zero|/dev/zero is no file on a disk|2
--play $tmp.fifo|$tmp.fifo is no file on a disk|2
--play /tmp|/tmp is a directory|2
--play $tmp.big|is larger than 256 MB|2
--play $tmp.long|line 3: more than 10000000 ticks|2
--play $tmp.short --max-ticks 599|line 3: more than 599 ticks|2
--play $tmp.short --max-ticks 600|no display|1
--play $tmp.short --max-ticks 0|--max-ticks wants a whole number|2
EOF
rm -f "$tmp.bad" "$tmp.cut" "$tmp.evil" "$tmp.victim" "$tmp.link" "$tmp.fifo" "$tmp.long" "$tmp.short" "$tmp.big"
POTERIN_CLOCK=25:00:00 run
[[ $status == 2 && $err == *"POTERIN_CLOCK wants a time of day HH:MM:SS"* ]] || fail "a bad POTERIN_CLOCK: $status, $err"

((failures == 0)) || exit 1
echo "program_cli_test: every check holds"
