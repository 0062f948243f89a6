#!/usr/bin/env bash
# The lab and what is around it, for any build of it (the program, or node and its script):
#  - batch's progress line only on a terminal: cleared with a control sequence on one that
#    takes them, blanked with spaces where TERM=dumb, and nothing at all on a stream that is
#    not a terminal (a terminal is given through script(1));
#  - batch --plot runs the system's gnuplot and gets its PNG.
# Usage: outside_test.sh LAB...
set -euo pipefail
(($# >= 1)) || { echo "usage: $0 LAB..." >&2; exit 2; }
lab=()
for word in "$@"; do
  [[ $word == */* && -e $word ]] && word=$(realpath "$word")  # the test runs in a folder of its own
  lab+=("$word")
done
me=outside_test
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$me: FAIL: $*" >&2; exit 1; }
command -v script >/dev/null || { echo "$me: script(1) is not installed" >&2; exit 77; }

batch=(batch --games 3 --ticks 40 --csv b.csv)
quoted=$(printf '%q ' "${lab[@]}" "${batch[@]}")
# on_terminal TERM: the batch's stderr and stdout as a terminal shows them.
on_terminal() { TERM=$1 script -qec "$quoted" /dev/null >"tty-$1.out" </dev/null || fail "the batch failed on a terminal ($1)"; }

on_terminal xterm
grep -q $'\r\033\[K' tty-xterm.out || fail "no progress line was cleared on a terminal: $(od -c tty-xterm.out | head -3)"
on_terminal dumb
grep -q $'\033' tty-dumb.out && fail "a control sequence went to TERM=dumb: $(od -c tty-dumb.out | head -3)"
grep -q 'games 3, cleared' tty-dumb.out || fail "no summary on TERM=dumb"
"${lab[@]}" "${batch[@]}" >out 2>err || fail "the batch failed with its streams redirected"
[[ ! -s err ]] || fail "a redirected stderr got a progress line: $(od -c err | head -3)"
grep -q $'\r' out && fail "a redirected stdout got a carriage return"
echo "$me: ok: the progress line only on a terminal, without control sequences on TERM=dumb"

if command -v gnuplot >/dev/null; then
  "${lab[@]}" batch --games 3 --ticks 60 --csv p.csv --plot p.png >/dev/null 2>err || fail "batch --plot failed: $(cat err)"
  [[ $(head -c 8 p.png | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "batch --plot wrote no PNG"
  echo "$me: ok: batch --plot drew with the system's gnuplot"
else
  echo "$me: gnuplot is not installed: --plot not tried"
fi
