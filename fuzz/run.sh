#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for a bounded time; fails when any of them finds a crash, a leak or a hang.
# FUZZ_SECONDS (default 30) is the time per target; the targets run side by side, FUZZ_JOBS at a time (one per
# core, fewer where memory would not hold that many at their 2 GiB limit). New corpus entries stay in
# build/fuzz/corpus/<name>, findings go to build/fuzz/artifacts/<name>/, the full output to build/fuzz/logs/<name>.log.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-30}"
rss_mb=2048

default_jobs() {
  local cores memory_mb
  cores="$(nproc)"
  memory_mb="$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null)"
  memory_mb="${memory_mb:-$rss_mb}"
  local by_memory=$((memory_mb / (rss_mb + rss_mb / 4)))
  [ "$by_memory" -lt 1 ] && by_memory=1
  echo $((cores < by_memory ? cores : by_memory))
}
jobs="${FUZZ_JOBS:-$(default_jobs)}"

# Runs one target; its result is the exit status, its output the log.
run_target() {
  local name="$1"
  local binary="build/fuzz/${name}_fuzz"
  local corpus="build/fuzz/corpus/$name"
  local artifacts="build/fuzz/artifacts/$name"
  local log="build/fuzz/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  # A target whose inputs are larger than most (a whole model file) says its own length in <name>.max_len.
  local max_len="${FUZZ_MAX_LEN:-8192}"
  if [ -f "fuzz/$name.max_len" ]; then
    max_len="$(cat "fuzz/$name.max_len")"
  fi
  local args=(-max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb="$rss_mb" -timeout=10
              -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [ -f "fuzz/$name.dict" ]; then
    args+=(-dict="fuzz/$name.dict")
  fi
  local seeds=()
  if [ -d "fuzz/corpus/$name" ]; then
    seeds+=("fuzz/corpus/$name")
  fi
  UBSAN_OPTIONS=print_stacktrace=1 "$binary" "${args[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
}

names=()
for src in fuzz/*_fuzz.cpp; do
  target="$(basename "$src" .cpp)"
  names+=("${target%_fuzz}")
done

declare -A pid_of
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  run_target "$name" &
  pid_of[$name]=$!
done

# Reported in the order of the files, once each has ended.
failed=()
for name in "${names[@]}"; do
  log="build/fuzz/logs/$name.log"
  if wait "${pid_of[$name]}"; then
    echo "fuzz $name: ok, $(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}') runs," \
      "$(grep -m1 'stat::average_exec_per_sec' "$log" | awk '{print $2}') exec/s"
  else
    echo "fuzz $name: FAILED (full output in $log)"
    grep -E '^(==[0-9]+==|SUMMARY|[a-z_]+_fuzz:|artifact_prefix)' "$log" | head -20
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
