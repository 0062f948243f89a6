#!/usr/bin/env bash
# Recordings made to harm whoever verifies them: each is verified in a folder of its own that
# also holds a file to overwrite and a symlink to follow, and must end with its status and its
# message while every name, size, kind, link and content of the folder stays as it was.
# The same table runs on the native lab, the browser build under node and the Windows build
# under Wine: give the lab's command line after the options.
#   hostile_recordings.sh [--no-devices] LAB [ARGS...]
# --no-devices leaves out the cases that need POSIX files (FIFOs, /dev/zero), which Wine's
# files cannot stand for.
set -euo pipefail
devices=1
if [[ ${1:-} == --no-devices ]]; then
  devices=0
  shift
fi
(($# >= 1)) || { echo "usage: $0 [--no-devices] LAB [ARGS...]" >&2; exit 2; }
lab=("$@")
me=hostile_recordings
work=$(mktemp -d)
writer=
cleanup() {
  [[ -n $writer ]] && kill "$writer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "$me: FAIL: $*" >&2
  failures=$((failures + 1))
}

# What a folder holds, link targets and contents included.
listing() {
  (cd "$1" && find . -printf '%p %y %s %l\n' | LC_ALL=C sort &&
     find . -type f -exec md5sum {} + | LC_ALL=C sort -k2)
}

head='clock 00:41:22\nstart\ntick 5\n'
# name | recording (printf format) | status | what the output says
cases=(
  "shot over a file|${head}shot victim.txt\n# end\n|2|line 4: \"shot\" is a lab command"
  "shot through a symlink|${head}shot link.png main\n# end\n|2|line 4: \"shot\" is a lab command"
  "shot into a new folder|${head}shot made/new.png\n|2|line 4: \"shot\""
  "shot to stdout|${head}shot -\n|2|line 4: \"shot\""
  "entry filling the board|clock 00:41:22\nentry mallory\nstart\ntick 5\n# end\n|2|line 2: \"entry\" is a lab command"
  "shot after the end note|${head}# end\n\n\nshot victim.txt\n|2|line 7: \"shot\""
  "a tick past any day of play|clock 00:41:22\nstart\ntick 100000000\n# end\n|2|line 3: more than 10000000 ticks"
  "ticks adding up past the limit|${head}tick 9999990\ntick 6\n# end\n|2|line 5: more than 10000000 ticks"
  "ended by its own 終了 press|${head}press 1\ntick 5\n# end\n|1|stopped early: the game ended before line 5"
  "ended by its own Esc|${head}key escape\ntick 50\nleft 100 100\n# end\n|1|stopped early: the game ended before line 5"
  "inputs after the end note|${head}# end\nleft 100 100\n|1|incomplete"
)
# name | what rec.txt is made as (a shell command run in the case's folder) | status | says
files=(
  "a 300 MB file|truncate -s 300M rec.txt|2|rec.txt is larger than 256 MB"
  "a folder|mkdir rec.txt|2|rec.txt is a directory"
)
if ((devices)); then
  files+=(
    "/dev/zero|ln -s /dev/zero rec.txt|2|rec.txt is no file on a disk"
    "a FIFO without a writer|mkfifo rec.txt|2|rec.txt is no file on a disk"
    "a FIFO with an endless writer|mkfifo rec.txt && { yes 'tick 1' >rec.txt & echo \$! >writer; }|2|rec.txt is no file on a disk"
  )
fi

run_case() {  # run_case NAME MAKE STATUS SAYS: MAKE makes rec.txt in the case's folder
  local name=$1 make=$2 want=$3 says=$4
  local dir=$work/case
  rm -rf "$dir"
  mkdir -p "$dir"
  printf 'keep me\n' >"$dir/victim.txt"
  ln -s nowhere.png "$dir/link.png"
  (cd "$dir" && eval "$make")
  if [[ -f $dir/writer ]]; then
    writer=$(cat "$dir/writer")
    rm "$dir/writer"
  fi
  local before after status=0
  before=$(listing "$dir")
  (cd "$dir" && timeout 120 "${lab[@]}" verify rec.txt >"$work/out" 2>"$work/err") || status=$?
  after=$(listing "$dir")
  local out
  out=$(cat "$work/out" "$work/err")
  [[ $status == "$want" ]] || fail "$name: status $status, not $want: $out"
  [[ $out == *"$says"* ]] || fail "$name: says '$out', not '$says'"
  [[ $before == "$after" ]] || fail "$name: the folder changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
  if [[ -n $writer ]]; then
    kill "$writer" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
    writer=
  fi
}

for c in "${cases[@]}"; do
  IFS='|' read -r name text want says <<<"$c"
  run_case "$name" "printf '$text' >rec.txt" "$want" "$says"
done
for c in "${files[@]}"; do
  IFS='|' read -r name make want says <<<"$c"
  run_case "$name" "$make" "$want" "$says"
done

((failures == 0)) || exit 1
echo "$me: $((${#cases[@]} + ${#files[@]})) hostile recordings refused or bounded, nothing written"
