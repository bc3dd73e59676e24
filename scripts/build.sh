#!/usr/bin/env bash
# The build step of the scripts that run the programs (demo.sh,
# install-gui.sh): configures and builds targets of the default preset and
# says so as it goes, one line per stage and CMake's own progress of the
# build. CMAKE_BUILD_PARALLEL_LEVEL sets how many jobs run at once (else one
# per processor), as it does for cmake --build.
#
#   scripts/build.sh <who> <target>...     # who: the name the lines start with
set -euo pipefail
cd "$(dirname "$0")/.."
who=$1
shift
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
echo "$who: configuring the build (cmake --preset default)"
cmake --preset default >/dev/null
echo "$who: building $* ($jobs jobs at a time)"
cmake --build --preset default -j "$jobs" --target "$@"
echo "$who: built"
