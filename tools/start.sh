#!/usr/bin/env bash
# Installs everything, builds the front end and the desktop host, and starts Quillmere.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QUILLMERE_ROOT"

bash tools/setup.sh
npm run --silent build >/dev/null
# The program as shipped, in a folder of its own so it never trades options with the test build.
cmake -S . -B build-release -G Ninja -DQUILLMERE_TEST_BUILD=OFF >/dev/null
cmake --build build-release --parallel --target quillmere
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "start: no display found; starting under Xvfb" >&2
  exec xvfb-run -a -s '-screen 0 1600x1000x24' build-release/src/main/quillmere
fi
exec build-release/src/main/quillmere
