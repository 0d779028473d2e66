#!/usr/bin/env bash
# Builds the preview page (the module compiled to WebAssembly with emscripten) and serves it on
# the loopback at a port from VORLANE_PREVIEW_PORT (default 8765), printing the address.
#   bash scripts/preview.sh               build, then serve until stopped
#   bash scripts/preview.sh --build-only  build, then print the folder to serve as the last line
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 1 ] || { [ $# -eq 1 ] && [ "$1" != --build-only ]; }; then
  echo "usage: bash scripts/preview.sh [--build-only]" >&2
  exit 2
fi

# Debian's emscripten runs its optimiser under Node, which must find Debian's Node modules.
export NODE_PATH=/usr/share/nodejs

# Each long step says what it is before it starts and how long it took, on standard error.
step() {
  local what=$1 start=$SECONDS
  shift
  echo "preview: $what" >&2
  "$@" >&2
  echo "preview: done in $((SECONDS - start)) s" >&2
}
configure() { cmake --preset wasm >/dev/null; }
step "configuring the WebAssembly build (emscripten)" configure
step "compiling the effect and the stand-in host for WebAssembly" \
  cmake --build --preset wasm --target vorlane_core harness
step "compiling the page's program, then optimising the WebAssembly module, a few minutes" \
  cmake --build --preset wasm
site="$PWD/build/wasm/site"

if [ "${1:-}" = --build-only ]; then
  echo "$site"
  exit 0
fi
# The server on the Node.js the page's tools run on (scripts/page_node.sh).
page_node=$(bash scripts/page_node.sh)
exec "$page_node" web/serve.mjs "$site" "${VORLANE_PREVIEW_PORT:-8765}"
