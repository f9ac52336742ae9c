#!/usr/bin/env bash
# Prints the time to serve the largest embedded front-end files (decompression included)
# against copying them uncompressed in memory. Uses the build folder of tools/test-all.sh.
#   bash bench/embedded-serving.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
source "$root/tools/env.sh"
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target embedded_serving_bench >/dev/null
exec "$build/bench/embedded_serving_bench"
