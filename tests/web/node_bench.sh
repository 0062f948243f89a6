#!/usr/bin/env bash
# The lab's bench under node: every measure is taken and printed once, after the warm-up its
# header names (V8's optimized code is compiled while a measure first runs), and the run ends.
#   node_bench.sh WEB_LAB_JS
set -euo pipefail
lab=$1
me=node_bench
fail() { echo "$me: FAIL: $*" >&2; exit 1; }
out=$(node "$lab" bench --ticks 20 --repeats 2 --batch-ticks 5 --jobs 1 2>&1) || fail "bench ended with status $?: $out"
grep -q '^  each measure runs 1 s untimed first' <<<"$out" || fail "no warm-up in the header: $out"
for what in "simulation steps, the game's own" "simulation steps, the tight model" \
            "whole tick with drawing (OnTimer)" "whole tick through the lab runner"; do
  [[ $(grep -cF "  $what" <<<"$out") == 1 ]] || fail "'$what' is not measured once: $out"
  # A measure of ticks that took no time, or none of them, is no measure.
  grep -F "  $what" <<<"$out" | grep -Eq ' [1-9][0-9]* ticks/s +[0-9]+\.[0-9]{3} us/tick$' ||
    fail "'$what' has no rate: $out"
done
[[ $(grep -c '^     1 job :  16 games in ' <<<"$out") == 2 ]] || fail "one job's games are not measured drawn and undrawn: $out"
echo "$me: every measure taken once under node"
