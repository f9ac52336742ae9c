#!/usr/bin/env bash
# Installs everything, builds the front end and the desktop host, and starts Quillmere.
#   bash tools/start.sh          the program as shipped, talking to the hosted services
#   bash tools/start.sh --dev    a local-development program (its own build folder) that talks to
#                                the stand-in services, started here on loopback and stopped when
#                                the window closes
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$QUILLMERE_ROOT"

development=false
case "${1:-}" in
  '') ;;
  --dev) development=true ;;
  *)
    echo "usage: bash tools/start.sh [--dev]" >&2
    exit 2
    ;;
esac

bash tools/setup.sh

run() {
  if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "start: no display found; starting under Xvfb" >&2
    xvfb-run -a -s '-screen 0 1600x1000x24' "$@"
  else
    "$@"
  fi
}

if ! $development; then
  npm run --silent build >/dev/null
  # The program as shipped, in a folder of its own so it never trades options with the test build.
  cmake -S . -B build-release -G Ninja -DQUILLMERE_TEST_BUILD=OFF -DQUILLMERE_LOCAL_DEV=OFF >/dev/null
  cmake --build build-release --parallel --target quillmere
  run build-release/src/main/quillmere
  exit
fi

# The local-development program embeds a development build of the front end in its own folder.
cmake -S . -B build-dev -G Ninja -DQUILLMERE_TEST_BUILD=OFF -DQUILLMERE_LOCAL_DEV=ON >/dev/null
cmake --build build-dev --parallel --target quillmere

email="${QUILLMERE_STAND_IN_EMAIL:-reader@quillmere.test}"
password="${QUILLMERE_STAND_IN_PASSWORD:-quillmere-stand-in}"
export QUILLMERE_STAND_IN_EMAIL="$email" QUILLMERE_STAND_IN_PASSWORD="$password"
node --import ./tools/stand-in/typescript-hooks.mjs tools/stand-in/serve.ts &
stand_ins=$!
stop_stand_ins() {
  kill "$stand_ins" 2>/dev/null || true
  wait "$stand_ins" 2>/dev/null || true
}
trap stop_stand_ins EXIT
trap 'exit 130' INT TERM

translation_url=$(node -p "require('./config/quillmere.json').localDevelopment.translationServiceUrl")
for _ in $(seq 1 100); do
  node -e 'fetch(process.argv[1] + "/health").then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' "$translation_url" && break
  kill -0 "$stand_ins" 2>/dev/null || { echo "start: the stand-in services did not start" >&2; exit 1; }
  sleep 0.1
done
echo "start: this development program talks to the stand-in services on loopback."
echo "start: sign in with the stand-in's e-mail ${email} and password ${password}"
run build-dev/src/main/quillmere
