#!/usr/bin/env bash
# Runs a desktop test (default: window.test.mjs) under Xvfb against the built program. Where the
# system allows a private mount namespace (root on Linux), the front end's build output is
# hidden behind an empty folder for the run, so every file the page loads must come from the
# embedded table.
#   tests/desktop/run.sh BUILT_PROGRAM DIST_DIR [TEST_FILE]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../tools/env.sh"
program="$1" dist="$2" file="${3:-$here/window.test.mjs}"
test=(node --test-reporter=spec "$file" "$program")
if [[ $(id -u) == 0 ]] && unshare --mount true 2>/dev/null; then
  exec unshare --mount bash -c 'mount -t tmpfs -o size=64k quillmere-hidden "$1" && shift && exec xvfb-run -a "$@"' \
    _ "$dist" "${test[@]}" "$dist"
fi
echo "desktop test: no private mount namespace here; the build output stays visible" >&2
exec xvfb-run -a "${test[@]}"
