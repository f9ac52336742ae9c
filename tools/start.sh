#!/usr/bin/env bash
# Installs everything, builds the front end and the desktop host, and starts Quillmere.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QUILLMERE_ROOT"

bash tools/setup.sh
npm run --silent build >/dev/null
cmake -S . -B build -G Ninja -DQUILLMERE_TEST_BUILD=OFF >/dev/null
cmake --build build --parallel --target quillmere
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "start: no display found; starting under Xvfb" >&2
  exec xvfb-run -a -s '-screen 0 1600x1000x24' build/src/main/quillmere
fi
exec build/src/main/quillmere
