#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each from its seed corpus in fuzz/corpus/.
#   fuzz/run.sh                      every target for a bounded number of runs (what ./test.sh does)
#   fuzz/run.sh --long [SECONDS]     every target for SECONDS each (default 600), growing a
#                                    corpus in the build folder that the next long run goes on from
#   options: --runs N (bounded runs, default 20000), --jobs N (parallel workers in a long run),
#            --build DIR (default build-fuzz), and target names to run only those.
# A failure keeps the input that caused it in DIR/artifacts/ and exits non-zero; replay it with
#   DIR/TARGET_fuzz DIR/artifacts/TARGET/crash-...
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-fuzz
runs=20000
seconds=""
jobs=1
targets=()

while (($#)); do
  case $1 in
    --long)
      seconds=600
      if [[ ${2:-} =~ ^[0-9]+$ ]]; then seconds=$2; shift; fi ;;
    --runs) runs=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --build) build=$(realpath -m "$2"); shift ;;
    -h|--help) sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz/run.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
((${#targets[@]})) || targets=(score_file score_entry script)

command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is not installed (./test.sh installs it)" >&2; exit 1; }
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

# The longest input worth trying: a board and a tail, a short name, a long script.
max_len() {
  case $1 in
    score_file) echo 1024 ;;
    score_entry) echo 128 ;;
    *) echo 4096 ;;
  esac
}

# Every sanitizer report stops the run, as in the sanitizer pass of the tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

failed=()
for target in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/$target
  [[ -d $seeds ]] || { echo "fuzz/run.sh: no seed corpus $seeds" >&2; exit 2; }
  artifacts=$build/artifacts/$target
  mkdir -p "$artifacts"
  args=(-max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$artifacts/")
  [[ -f $root/fuzz/$target.dict ]] && args+=(-dict="$root/fuzz/$target.dict")
  if [[ -n $seconds ]]; then
    # New inputs go to the first corpus folder: the build's, never the seeds in the tree.
    work=$build/corpus/$target
    mkdir -p "$work"
    args+=(-max_total_time="$seconds")
    ((jobs > 1)) && args+=(-fork="$jobs")
    echo "fuzz/run.sh: $target for ${seconds}s"
  else
    work=$(mktemp -d)
    # A fixed seed, so that a bounded run tries the same inputs every time.
    args+=(-runs="$runs" -seed=1)
    echo "fuzz/run.sh: $target, $runs runs"
  fi
  log=$build/$target.log
  if (cd "$build" && "$build/${target}_fuzz" "${args[@]}" "$work" "$seeds") >"$log" 2>&1; then
    # A forked run ends on its progress lines, a plain one on "Done".
    grep -E '^(Done|#[0-9]+: cov)' "$log" | tail -n 1 | sed "s/^/  /" || true
  else
    failed+=("$target")
    tail -n 40 "$log" >&2
    echo "fuzz/run.sh: $target FAILED (log $log, input in $artifacts/)" >&2
  fi
  [[ -n $seconds ]] || rm -rf "$work"
done

if ((${#failed[@]})); then
  echo "fuzz/run.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz/run.sh: ${#targets[@]} targets, no failure"
