#!/usr/bin/env bash
# Builds the Linux target and renders the default frame to vorlane.png in the current
# directory. Run scripts/setup.sh once before it on a fresh machine.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

# Only the module and the renderer: the tests, benchmarks and fuzz target are scripts/test.sh's.
(cd "$repo" && cmake --preset linux-i686 >/dev/null &&
  cmake --build --preset linux-i686 --target vorlane vorlane-render)
"$repo/build/linux-i686/bin/vorlane-render" -o vorlane.png
echo "Rendered the default frame to $(pwd)/vorlane.png"
