#!/usr/bin/env bash
# Runs the fuzz targets of a fuzzing build for SECONDS each: one after another, or all at once
# with FUZZ_PARALLEL=1. Each starts from its seeds (fuzz/corpus/<target>, plus the shipped scenes
# for the scene target) and grows its own corpus in BUILD/corpus/<target>; crashes, leaks and
# time-outs, with the input that caused them, land in BUILD/artifacts. Exit status 1 when any
# target failed.
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' ! -name fuzz_seed_writer -printf '%f\n' | sort)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets in $build/fuzz (build them with make fuzz)" >&2
  exit 1
fi
mkdir -p "$build/artifacts" "$build/logs"

run_one() {
  local t=$1 seeds=(fuzz/corpus/"$1")
  [ "$t" = fuzz_scene_file ] && seeds+=(assets/scenes)
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "${seeds[@]}" >"$build/logs/$t.log" 2>&1
}

summary() {
  local t=$1 status=$2 runs cov
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$')
  cov=$(grep -ao 'cov: [0-9]*' "$build/logs/$t.log" | tail -1)
  if [ "$status" -eq 0 ]; then
    printf '%-28s ok      %10s runs  %s\n' "$t" "${runs:-?}" "$cov"
  else
    printf '%-28s FAILED  (see %s)\n' "$t" "$build/logs/$t.log"
    grep -a -m3 -E 'ERROR|SUMMARY|Test unit written' "$build/logs/$t.log" | sed 's/^/    /'
  fi
}

failed=0
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  declare -A pids
  for t in "${targets[@]}"; do run_one "$t" & pids[$t]=$!; done
  for t in "${targets[@]}"; do
    wait "${pids[$t]}"; status=$?
    summary "$t" "$status"; [ "$status" -eq 0 ] || failed=1
  done
else
  for t in "${targets[@]}"; do
    run_one "$t"; status=$?
    summary "$t" "$status"; [ "$status" -eq 0 ] || failed=1
  done
fi
exit $failed
