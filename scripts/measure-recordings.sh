#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What recorded games cost, measured: replaying a kept game of about three minutes on the
# simulated PC (nothing rendered), what recording does during an hour of busy play (as a share
# of a core) and that hour's file size (vorn_bench), and rendering the three-minute game into
# frames at 10 and at 25 a second, its FM sound as a WAV and one video with ffmpeg.
#   scripts/measure-recordings.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target vorn_bench vorn_snapshot -j"$(nproc)" >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$build/tools/bench/vorn_bench" --benchmark_filter='ReplayKeptGame|RecordAnHourOfPlay' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for rate in 10 25; do
  for run in 1 2; do
    start=$(date +%s%N)
    "$build/tools/snapshot/vorn_snapshot" --render tests/recordings/game-over.vrec "$out/r" \
      --rate $rate --video "$out/r/game.mp4" >/dev/null
    end=$(date +%s%N)
    echo "render of game-over.vrec (190 s of play, FM card) at $rate frames a second:" \
         "$(ls "$out/r" | grep -c '^frame-') PNG frames, the WAV and an MP4 of" \
         "$(stat -c %s "$out/r/game.mp4") bytes in $(( (end - start) / 1000000 )) ms"
    rm -rf "$out/r"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
