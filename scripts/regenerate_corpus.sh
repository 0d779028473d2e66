#!/usr/bin/env bash
# Renders every golden frame anew with the Linux module into tests/data/corpus/<name>.png and
# rewrites the manifest of their decoded pixels, tests/data/corpus/pixels.txt. The tests never
# write there: run this only on purpose, after a change that is meant to change a frame, or
# after adding a case to tests/support/corpus_cases.h.
#
# Before committing, look at every picture that changed (git status names them), each one, and
# be sure it shows what its case describes. Then the Windows build must pass the same pictures
# unchanged: ctest --preset windows-i686 (under Wine), as well as linux-i686 and linux-i686-asan.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset linux-i686 >/dev/null
cmake --build --preset linux-i686 --target render_corpus

# Pictures of cases that no longer exist go too; git keeps the old ones.
mkdir -p tests/data/corpus
rm -f tests/data/corpus/*.png
build/linux-i686/bin/render_corpus tests/data/corpus
git status --short -- tests/data/corpus
