#!/usr/bin/env bash
# ./run.sh's own options, answered before it installs or builds anything: --help says what it
# does and where the lab is; anything else is named, with the usage, and status 2.
# Usage: run_sh_test.sh SOURCE_DIR
set -euo pipefail
run=$1/run.sh
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# option | status | a word stdout must hold | a word stderr must hold
rows=(
  "--help|0|usage: ./run.sh|"
  "-h|0|poterin-lab|"
  "--frob|2||--frob"
  "play|2||usage: ./run.sh"
)
for row in "${rows[@]}"; do
  IFS='|' read -r option expected out err <<<"$row"
  status=0
  timeout 20 bash "$run" "$option" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  ((status == expected)) || fail "run.sh $option ended with $status, not $expected"
  [[ -z $out ]] || grep -qF -- "$out" "$tmp/out" || fail "run.sh $option printed no '$out': $(cat "$tmp/out")"
  [[ -z $err ]] || grep -qF -- "$err" "$tmp/err" || fail "run.sh $option said no '$err' on stderr: $(cat "$tmp/err")"
  if ((expected == 2)) && [[ -s "$tmp/out" ]]; then fail "run.sh $option wrote to stdout"; fi
done
((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks hold"
