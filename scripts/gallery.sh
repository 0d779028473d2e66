#!/usr/bin/env bash
# Renders the README's gallery into docs/gallery/ with vorlane-render, one picture a line of
# docs/gallery/pictures.txt. Builds the Linux target first. The tool tests render the same
# pictures again and fail when a checked-in one differs, so run this after changing what a
# frame looks like, and look at every picture before committing it.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
(cd "$repo" && cmake --preset linux-i686 >/dev/null && cmake --build --preset linux-i686)
render="$repo/build/linux-i686/bin/vorlane-render"

cd "$repo/docs/gallery"
while read -r name args; do
  case "$name" in '' | '#'*) continue ;; esac
  # shellcheck disable=SC2086  # the arguments are words, as the README shows them
  "$render" $args -o "$name.png"
  echo "docs/gallery/$name.png: vorlane-render${args:+ $args} -o $name.png"
done < pictures.txt
