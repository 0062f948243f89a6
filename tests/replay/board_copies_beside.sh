#!/usr/bin/env bash
# Board copies of labs run side by side: verify replays on a copy of the board in a folder of
# its own, and each new copy removes the folders of copies whose process died. A folder still
# in use must survive a native verify run beside it, whichever lab made it: the native lab,
# whose locks hold, or the lab under node, whose locks only pretend. A dead native verify's
# folder beside them is removed meanwhile, so the sweep did look at the same folder.
#   board_copies_beside.sh NATIVE_LAB [LAB ARGS...]
# LAB ARGS is the lab whose copy is in use, its paths absolute (the native lab when left out).
set -euo pipefail
(($# >= 1)) || { echo "usage: $0 NATIVE_LAB [LAB ARGS...]" >&2; exit 2; }
native=$(realpath "$1")
shift
user=("$@")
((${#user[@]})) || user=("$native")
me=board_copies_beside
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$me: FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/tmp" "$work/long" "$work/short"
export TMPDIR=$work/tmp
# Ticks for half a minute or more of replay without a clear: each lab is stopped long before.
printf 'clock 12:00:00\nstart\ntick 5000000\n' >"$work/long/rec.txt"
printf 'clock 12:00:00\nstart\ntick 5\n' >"$work/short/rec.txt"

# copies: the board copies' folders now, one a line.
copies() { find "$work/tmp" -mindepth 1 -maxdepth 1 -name 'poterin-replay-*' | LC_ALL=C sort; }
# start_long LAB ARGS...: a long verify in the background, until its board copy is there;
# sets started (its pid) and folder (its copy's folder).
start_long() {
  local before
  before=$(copies)
  (cd "$work/long" && exec "$@" verify rec.txt >/dev/null 2>&1) &
  started=$!
  pids+=("$started")
  folder=
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    folder=$(LC_ALL=C comm -13 <(echo "$before") <(copies) | head -n 1)
    [[ -n $folder && -f $folder/seiseki.sco ]] && return 0
    kill -0 "$started" 2>/dev/null || fail "$* verify ended before its board copy was seen"
    sleep 0.02
  done
  fail "no board copy of $* verify within 60 s"
}

# A native verify that will have died by then, and the copy in use beside it, its lab held
# where it is; only then the first is killed: its folder stays, with nobody holding it.
start_long "$native"
dying=$started
dead=$folder
start_long "${user[@]}"
in_use=$folder
kill -STOP "$started"
kill -KILL "$dying"
wait "$dying" 2>/dev/null || true
[[ -e $dead ]] || fail "the dying verify's board copy went before the native verify beside it ran"

status=0
(cd "$work/short" && "$native" verify rec.txt >"$work/out" 2>&1) || status=$?
grep -q "5 ticks" "$work/out" || fail "the native verify beside it did not run (status $status): $(cat "$work/out")"

[[ ! -e $dead ]] || fail "the dead verify's board copy was not removed: $dead"
[[ -f $in_use/seiseki.sco ]] || fail "${user[*]} verify's board copy, in use, was removed by the native verify beside it"
echo "$me: the board copy of ${user[*]} in use stayed; the dead one's went"
