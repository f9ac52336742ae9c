#!/usr/bin/env bash
# Runs every test of the project: installs what is missing, type-checks and unit-tests the
# front end, builds it, builds the native host and runs its tests (desktop ones under Xvfb),
# then the browser tests in chromium, and a smoke run of every bench.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QUILLMERE_ROOT"

bash tools/setup.sh

step() { printf '\n== %s\n' "$*"; }

step "front end: type check"
npm run --silent typecheck

step "front end: unit tests"
npm test --silent

step "front end: build"
npm run --silent build >/dev/null

# On a quiet machine the browser tests run beside the native build and its tests, whose desktop
# tests run one at a time and leave most cores idle; their report is printed after the native
# steps. When other work already keeps the cores busy they run afterwards, on their own.
browser_pid=
browser_log=
stop_browser_tests() {
  [[ -n $browser_pid ]] && kill "$browser_pid" 2>/dev/null
  [[ -n $browser_log ]] && rm -f "$browser_log"
  return 0
}
trap stop_browser_tests EXIT
if [[ -f tests/browser/run.mjs ]] && bash tools/cores-idle.sh; then
  browser_log=$(mktemp)
  echo "the machine is quiet: the browser tests run beside the native steps"
  node tests/browser/run.mjs >"$browser_log" 2>&1 &
  browser_pid=$!
fi

step "native: build"
cmake -S . -B build -G Ninja -DQUILLMERE_TEST_BUILD=ON >/dev/null
cmake --build build --parallel

step "native and desktop tests"
native_status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" || native_status=$?

browser_status=0
if [[ -n $browser_pid ]]; then
  step "browser tests (run beside the native steps)"
  wait "$browser_pid" || browser_status=$?
  browser_pid=
  cat "$browser_log"
elif [[ -f tests/browser/run.mjs ]]; then
  step "browser tests"
  node tests/browser/run.mjs || browser_status=$?
fi
if ((native_status != 0 || browser_status != 0)); then
  echo "tests failed: native and desktop status $native_status, browser status $browser_status" >&2
  exit 1
fi

step "benches: each at its smallest size (figures printed, not judged)"
node bench/smoke.mjs
