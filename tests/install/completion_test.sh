#!/usr/bin/env bash
# The bash completion of poterin-lab, sourced into a shell as bash-completion loads it and
# asked what a user's Tab would get: commands, options of the command typed, the policies,
# and files (only pictures for --plot and after --shot TICK:, CSVs for merge).
# Usage: completion_test.sh COMPLETION_FILE POTERIN_LAB
set -euo pipefail
completion=$1 lab=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/work/shots"
ln -s "$lab" "$tmp/bin/poterin-lab"
touch "$tmp/work/"{game.txt,plot.png,plot.svg,shard-1.csv,shard-2.csv,notes.md}

# The replies for the line typed so far ($1), sorted, one line, as "a b c".
cat >"$tmp/ask.sh" <<'ASK'
source "$1"
shift
for line in "$@"; do
  COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=()
  _poterin_lab
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ' -
done
ASK

# line typed | the replies expected
rows=(
  "poterin-lab b|batch bench"
  "poterin-lab m|merge"
  "poterin-lab -|--help -h"
  "poterin-lab batch --po|--policy"
  "poterin-lab batch --policy |guide none random scramble"
  "poterin-lab batch --policy=s|scramble"
  "poterin-lab batch -j 4 --sh|--shard"
  "poterin-lab batch --plot |plot.png plot.svg shots/"
  "poterin-lab batch --csv sh|shard-1.csv shard-2.csv shots/"
  "poterin-lab batch --games |"
  "poterin-lab merge all.csv |shard-1.csv shard-2.csv shots/"
  "poterin-lab run g|game.txt"
  "poterin-lab run --shot 100:p|plot.png"  # bash keeps "100:" itself: the reply is what follows
  "poterin-lab run --tr|--trace"
  "poterin-lab soak --t|--ticks"
)
lines=()
for row in "${rows[@]}"; do lines+=("${row%%|*}"); done
mapfile -t got < <(cd "$tmp/work" && PATH="$tmp/bin:$PATH" bash --norc --noprofile "$tmp/ask.sh" "$completion" "${lines[@]}")

failures=0
for i in "${!rows[@]}"; do
  expected=${rows[i]#*|}
  if [[ ${got[i]-} != "$expected" ]]; then
    echo "FAIL: '${lines[i]}<Tab>' gives '${got[i]-}', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || { echo "$failures completion(s) wrong" >&2; exit 1; }
echo "all ${#rows[@]} completions as expected"
