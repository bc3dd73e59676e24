#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test:
# the CI preset (warnings are errors), the sanitizer preset, and short
# bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/packages.sh
install_packages test "${test_packages[@]}"

jobs=$(nproc)

# Each stage prints one line with its wall time when it ends; the lines come
# again together at the end (also when a stage fails, which ends the run).
summary=()
report() {
  echo "=== stages"
  printf '%s\n' "${summary[@]}"
}
stage() {
  local name=$1 start=$SECONDS rc=0
  shift
  "$@" || rc=$?
  local t=$((SECONDS - start))
  local line
  line=$(printf '%-18s %3dm%02ds' "$name" $((t / 60)) $((t % 60)))
  [ "$rc" -eq 0 ] || line+="  FAILED (exit $rc)"
  summary+=("$line")
  echo "=== $line"
  if [ "$rc" -ne 0 ]; then
    report
    exit "$rc"
  fi
}
configure() { cmake --preset "$1" >/dev/null; }
all=$SECONDS

for preset in ci ci-asan; do
  stage "$preset configure" configure "$preset"
  stage "$preset build" cmake --build --preset "$preset" -j "$jobs"
  stage "$preset test" ctest --preset "$preset" -j "$jobs" -LE bench
done

# Each benchmark once, alone, with its measured ratios against their goals.
benchmarks() {
  ctest --preset ci -L bench -V > build/bench.log 2>&1 || { cat build/bench.log; return 1; }
  grep -E "^[0-9]+: (BM_|Benchmark)|tests passed" build/bench.log || true
}
stage "benchmarks" benchmarks

fuzz() {
  if ctest --test-dir build-fuzz -N -L fuzz | grep -q 'Total Tests: [1-9]'; then
    ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure
  fi
}
stage "fuzz configure" configure fuzz
stage "fuzz build" cmake --build --preset fuzz -j "$jobs" --target fuzzers
stage "fuzz run" fuzz

t=$((SECONDS - all))
summary+=("$(printf '%-18s %3dm%02ds' "all" $((t / 60)) $((t % 60)))")
report
