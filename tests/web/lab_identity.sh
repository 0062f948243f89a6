#!/usr/bin/env bash
# The lab built for the browser, run under node, plays a script exactly as the native lab:
# status 0 and the same output, the same trace, fitness rows and screenshots, byte for byte;
# and verify says the same of it (a recording, or a script that is none).
#   lab_identity.sh NATIVE_LAB WEB_LAB_JS SCRIPT
# Shots are taken after the first tick, the middle one and the last.
set -euo pipefail
native=$1 web=$2 script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/native/verify" "$work/web/verify"

play() {  # play DIR COMMAND...: runs in DIR, keeps stdout and the status
  local dir=$1
  shift
  local status=0
  (cd "$dir" && "$@" >stdout 2>stderr) || status=$?
  echo "$status" >"$dir/status"
}

play "$work/native" "$native" run "$script" --trace trace.jsonl
# Shots count the ticks of the last game, which the run's summary line gives ("ticks N, ...").
ticks=$(sed -n 's/^ticks \([0-9]*\),.*/\1/p' "$work/native/stdout" | tail -n 1)
ticks=${ticks:-0}
shots=()
if ((ticks > 0)); then
  for t in 1 $((ticks / 2)) "$ticks"; do shots+=(--shot "$t:shot-$t.png"); done
fi
play "$work/native" "$native" run "$script" --trace trace.jsonl --fitness fitness.csv "${shots[@]}"
play "$work/web" node "$web" run "$script" --trace trace.jsonl --fitness fitness.csv "${shots[@]}"
play "$work/native/verify" "$native" verify --json "$script"
play "$work/web/verify" node "$web" verify --json "$script"

failed=0
# Two builds that fail alike are alike, but broken: every committed script plays.
for build in native web; do
  if [[ $(cat "$work/$build/status") != 0 ]]; then
    echo "lab_identity: the $build lab ended $(basename "$script") with status $(cat "$work/$build/status")" >&2
    sed 's/^/  stderr: /' "$work/$build/stderr" | head -5 >&2
    failed=1
  fi
done
for f in status stdout trace.jsonl fitness.csv "$work"/native/shot-*.png verify/status verify/stdout; do
  [[ $f == verify/* ]] || f=$(basename "$f")
  [[ -e $work/native/$f ]] || continue
  if ! cmp -s "$work/native/$f" "$work/web/$f"; then
    echo "lab_identity: $f differs for $(basename "$script")" >&2
    case $f in
      *.png) command -v compare >/dev/null &&
               { compare -metric AE "$work/native/$f" "$work/web/$f" null: 2>&1 | sed 's/^/  pixels that differ: /' >&2 || true; } ;;
      *) diff <(head -c 2000 "$work/native/$f") <(head -c 2000 "$work/web/$f") | head -5 >&2 || true ;;
    esac
    failed=1
  fi
done
if ((failed)); then
  sed 's/^/  web stderr: /' "$work/web/stderr" | head -5 >&2
  exit 1
fi
echo "lab_identity: $(basename "$script"): $ticks ticks, status, output, trace, fitness rows and $((${#shots[@]} / 2)) shots equal"
