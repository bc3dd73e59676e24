#!/usr/bin/env bash
# Builds what is needed and runs the system's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" >/dev/null
echo "The road of a help request is not built yet; the build itself succeeded."
