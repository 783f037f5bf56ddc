#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for a bounded time; fails when any of them finds a crash, a leak or a hang.
# FUZZ_SECONDS (default 30) is the time per target. New corpus entries stay in build/fuzz/corpus/<name>,
# findings go to build/fuzz/artifacts/<name>/, the full output to build/fuzz/logs/<name>.log.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-30}"
failed=()
for src in fuzz/*_fuzz.cpp; do
  target="$(basename "$src" .cpp)"
  name="${target%_fuzz}"
  binary="build/fuzz/$target"
  corpus="build/fuzz/corpus/$name"
  artifacts="build/fuzz/artifacts/$name"
  log="build/fuzz/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  # A target whose inputs are larger than most (a whole model file) says its own length in <name>.max_len.
  max_len="${FUZZ_MAX_LEN:-8192}"
  if [ -f "fuzz/$name.max_len" ]; then
    max_len="$(cat "fuzz/$name.max_len")"
  fi
  args=(-max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10
        -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [ -f "fuzz/$name.dict" ]; then
    args+=(-dict="fuzz/$name.dict")
  fi
  seeds=()
  if [ -d "fuzz/corpus/$name" ]; then
    seeds+=("fuzz/corpus/$name")
  fi
  if UBSAN_OPTIONS=print_stacktrace=1 "$binary" "${args[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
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
