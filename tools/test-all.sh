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

step "native: build"
cmake -S . -B build -G Ninja -DQUILLMERE_TEST_BUILD=ON >/dev/null
cmake --build build --parallel

step "native and desktop tests"
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

if [[ -f tests/browser/run.mjs ]]; then
  step "browser tests"
  node tests/browser/run.mjs
fi

step "benches: each at its smallest size (figures printed, not judged)"
node bench/smoke.mjs build
