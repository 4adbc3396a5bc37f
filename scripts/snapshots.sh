#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the README's pictures (docs/*.png) from a scripted session on the simulated PC, and the
# session's sound as BUILD_DIR/snapshots/session.wav.
#   scripts/snapshots.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target vorn_snapshot -j"$(nproc)" >/dev/null
out="$build/snapshots"
"$build/tools/snapshot/vorn_snapshot" tools/snapshot/readme.session "$out"
for picture in title play explosion prize gameover; do
  cp "$out/$picture.png" docs/
done
echo "pictures in docs/, the session's sound in $out/session.wav"
