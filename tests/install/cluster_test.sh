#!/usr/bin/env bash
# A batch split into shards the ways the README shows, run for real, and merged: the merged
# CSV, summary and fitness curve are byte for byte those of the same batch on one machine.
#   slurm     a single-node Slurm started here (munged with its own key, slurmctld and slurmd
#             on 127.0.0.1, a configuration, ports and state of its own), the shards as one
#             job array through sbatch --array
#   parallel  GNU parallel running the shards on this machine
# Usage: cluster_test.sh CASE POTERIN_LAB
# Exits 0 when the merge holds, 77 (with the reason) when the case cannot run here, 1 otherwise.
# Every daemon it starts is stopped again, by the process id it started, however it ends.
set -euo pipefail
case_name=$1 lab=$2
tmp=$(mktemp -d)
pids=()
job=
cleanup() {
  local pid
  # Our job first, so no job step of it outlives the node.
  if [[ -n $job ]]; then
    scancel "$job" 2>/dev/null || true
    wait_for 15 queue_empty || true
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Bounded: a daemon that does not end on TERM gets KILL.
  local deadline=$((SECONDS + 15))
  for pid in "${pids[@]}"; do
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "skipped: $*"
  exit 77
}

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds; fails after SECONDS.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Whether the job array $job has left the queue (and the controller answers at all).
queue_empty() {
  local queued
  queued=$(squeue -h -j "$job" 2>/dev/null) || return 1
  [[ -z $queued ]]
}

# A small batch: three shards of eight games; about a third of them clear.
batch=(batch --games 24 --seed 4321 --policy guide)
shards=3
work=$tmp/work
mkdir -p "$work"

# check_merge: merges the shards in $work and compares that with the batch run whole on this
# machine: rows, summary and fitness curve.
check_merge() {
  "$lab" "${batch[@]}" --jobs 2 --csv "$work/single.csv" --curve "$work/single-curve.csv" >"$work/single.summary" ||
    fail "the single-machine batch failed"
  local k
  for ((k = 1; k <= shards; k++)); do
    [[ -s "$work/shard-$k.csv" ]] || fail "shard $k wrote no CSV"
  done
  (cd "$work" && "$lab" merge all.csv shard-*.csv --curves curve-*.csv --curve all-curve.csv >all.summary) ||
    fail "poterin-lab merge failed"
  # The same but for the command line each comment block names.
  same() { cmp <(grep -v '^# command: ' "$1") <(grep -v '^# command: ' "$2"); }
  same "$work/single.csv" "$work/all.csv" || fail "the merged CSV is not the single-machine CSV"
  cmp "$work/single.summary" "$work/all.summary" || fail "the merged summary is not the single-machine summary"
  same "$work/single-curve.csv" "$work/all-curve.csv" || fail "the merged curve is not the single-machine curve"
  grep -qx '# seed: 4321' "$work/all.csv" || fail "the merged CSV does not say its seed"
  echo "merged $shards shards: $(grep -c '^[0-9]' "$work/all.csv") rows, the CSV, summary and curve of one machine"
}

# A TCP port on 127.0.0.1 that nothing listens on.
free_port() {
  local port tries
  for ((tries = 0; tries < 100; tries++)); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  fail "no free port found"
}

case_parallel() {
  command -v parallel >/dev/null || skip "GNU parallel (Debian: parallel) is not installed"
  # Its own home, so no ~/.parallel of the user's is read or written.
  (cd "$work" && HOME=$tmp parallel --will-cite --halt now,fail=1 -j "$shards" \
     "$lab" "${batch[@]}" --jobs 1 --shard "{}/$shards" --csv "shard-{}.csv" --curve "curve-{}.csv" \
     ::: $(seq "$shards") >/dev/null) || fail "parallel: a shard failed"
  check_merge
}

case_slurm() {
  local tool
  for tool in munged mungekey slurmctld slurmd sbatch squeue scontrol sinfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian: slurm-wlm, munge)"
  done
  # slurmd starts each job as its user, which takes root.
  ((EUID == 0)) || skip "a Slurm node runs its jobs as their users, so slurmd needs root; run as root to try it"

  # munged and its clients insist that every folder on the way to the socket lets all pass.
  chmod 0711 "$tmp"
  local munge=$tmp/munge
  mkdir -m 0755 "$munge"
  mungekey --create --keyfile="$munge/munge.key" || fail "mungekey failed"
  munged --key-file="$munge/munge.key" --socket="$munge/socket" --pid-file="$munge/munged.pid" \
         --log-file="$munge/munged.log" --seed-file="$munge/munged.seed" --foreground >"$munge/munged.out" 2>&1 &
  pids+=($!)
  wait_for 20 munge -S "$munge/socket" -n || { cat "$munge/munged.log" >&2; fail "munged did not start"; }

  local host slurm=$tmp/slurm
  host=$(hostname -s)
  mkdir -p "$slurm/state" "$slurm/spool"
  cat >"$slurm/slurm.conf" <<CONF
ClusterName=poterin-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$munge/socket
StateSaveLocation=$slurm/state
SlurmdSpoolDir=$slurm/spool
SlurmctldPidFile=$slurm/slurmctld.pid
SlurmdPidFile=$slurm/slurmd.pid
SlurmctldLogFile=$slurm/slurmctld.log
SlurmdLogFile=$slurm/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
MpiDefault=none
ReturnToService=2
SchedulerType=sched/builtin
MinJobAge=600
NodeName=$host NodeAddr=127.0.0.1 CPUs=$shards State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$slurm/slurm.conf
  slurmctld -D -c -f "$SLURM_CONF" >"$slurm/slurmctld.out" 2>&1 &
  pids+=($!)
  slurmd -D -f "$SLURM_CONF" -N "$host" >"$slurm/slurmd.out" 2>&1 &
  pids+=($!)
  node_idle() { [[ $(sinfo -h -n "$host" -o %t 2>/dev/null) == idle ]]; }
  wait_for 60 node_idle || {
    tail -n 20 "$slurm"/*.log "$slurm"/*.out >&2
    fail "the Slurm node did not come up idle"
  }

  cat >"$work/shards.sh" <<JOB
#!/bin/sh
exec "$lab" ${batch[*]} --jobs 1 --shard \$SLURM_ARRAY_TASK_ID/$shards \\
  --csv shard-\$SLURM_ARRAY_TASK_ID.csv --curve curve-\$SLURM_ARRAY_TASK_ID.csv
JOB
  job=$(cd "$work" && sbatch --parsable --array="1-$shards" --cpus-per-task=1 --chdir="$work" \
          --output="$work/slurm-%A_%a.out" "$work/shards.sh") || fail "sbatch failed"
  job=${job%%;*}
  echo "job array $job submitted"
  wait_for 120 queue_empty || { squeue >&2 || true; fail "job array $job did not finish in 120 s"; }
  local finished=$job
  job=

  local k record state
  for ((k = 1; k <= shards; k++)); do
    record=$(scontrol -o show job "${finished}_$k" 2>&1 || true)
    state="$(grep -o 'JobState=[A-Z_]*' <<<"$record") $(grep -o 'ExitCode=[0-9:]*' <<<"$record")"
    [[ $state == "JobState=COMPLETED ExitCode=0:0" ]] || {
      cat "$work/slurm-${finished}_$k.out" >&2 2>/dev/null || true
      fail "array task $k: $state"
    }
  done
  check_merge
}

case $case_name in
  slurm) case_slurm ;;
  parallel) case_parallel ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
