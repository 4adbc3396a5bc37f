#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# libadplug's FM emulators on the game's own register traffic (a session on the simulated
# player's PC: shots, a hit, the prize game's sweep, GAME OVER): CPU time per second of sound and
# how far each one's spectrum lies from the Nuked core's (run at the chip's rate and resampled as
# the game's voice resamples). Release build; three runs, since the CPU figures move with the
# machine's load (printed first).
#   scripts/measure-fm.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
RUNS=3
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target vorn_fmcompare >/dev/null
echo "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$RUNS"); do
  echo "== run $run"
  "$build/tools/fmcompare/vorn_fmcompare"
done
