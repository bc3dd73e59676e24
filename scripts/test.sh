#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test:
# the CI preset (warnings are errors), the sanitizer preset, and short
# bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."

need=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev python3
      pkg-config libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core fonts-liberation2
      libx11-dev libxtst-dev xvfb)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
for preset in ci ci-asan; do
  echo "=== preset $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" -LE bench
done

# Each benchmark once, alone, with its measured ratios against their goals.
echo "=== benchmarks ==="
ctest --preset ci -L bench -V > build/bench.log 2>&1 || { cat build/bench.log; exit 1; }
grep -E "^[0-9]+: (BM_|Benchmark)|tests passed" build/bench.log || true

echo "=== preset fuzz ==="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzzers
if ctest --test-dir build-fuzz -N -L fuzz | grep -q 'Total Tests: [1-9]'; then
  ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure
fi
