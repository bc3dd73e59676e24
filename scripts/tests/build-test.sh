#!/usr/bin/env bash
# scripts/build.sh against a stand-in cmake that records how it was called
# and prints a build's progress: the stage lines and the progress reach the
# person, and the number of jobs follows CMAKE_BUILD_PARALLEL_LEVEL.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
cat > "$tmp/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >> "$CALLS"
if [ "$1" = --build ]; then
  echo "[1/2] Building CXX object a.o"
  echo "[2/2] Linking CXX executable a"
else
  echo "-- Configuring done"
fi
FAKE
chmod +x "$tmp/bin/cmake"
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {  # the build with the environment given; output in $tmp/out
  : > "$tmp/calls"
  env PATH="$tmp/bin:$PATH" CALLS="$tmp/calls" "$@" "$here/../build.sh" demo fitter helpapp > "$tmp/out" 2>&1 ||
    fail "build.sh ended with $?: $(cat "$tmp/out")"
}

run env CMAKE_BUILD_PARALLEL_LEVEL=3
grep -qx 'demo: configuring the build (cmake --preset default)' "$tmp/out" || fail "no configure line: $(cat "$tmp/out")"
grep -qx 'demo: building fitter helpapp (3 jobs at a time)' "$tmp/out" || fail "no build line: $(cat "$tmp/out")"
grep -qx '\[2/2\] Linking CXX executable a' "$tmp/out" || fail "the build's progress is not shown: $(cat "$tmp/out")"
grep -qx 'demo: built' "$tmp/out" || fail "no end line: $(cat "$tmp/out")"
grep -q 'Configuring done' "$tmp/out" && fail "the configure step's chatter is shown: $(cat "$tmp/out")"
grep -qx -- '--build --preset default -j 3 --target fitter helpapp' "$tmp/calls" || fail "calls: $(cat "$tmp/calls")"

run env -u CMAKE_BUILD_PARALLEL_LEVEL
grep -qx -- "--build --preset default -j $(nproc) --target fitter helpapp" "$tmp/calls" || fail "calls: $(cat "$tmp/calls")"
echo "build.sh: stages, progress and jobs as asked"
