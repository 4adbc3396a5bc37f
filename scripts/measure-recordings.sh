#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What recorded games cost, measured: replaying a kept game of about three minutes on the
# simulated PC (nothing rendered), what recording does during an hour of busy play (as a share
# of a core) and that hour's file size (vorn_bench), and rendering the three-minute game into
# frames at 10 and at 25 a second, its FM sound as a WAV and one video with ffmpeg; and the
# memory the game takes reading a 60 MiB recording.
#   scripts/measure-recordings.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target vorn_bench vorn_snapshot Vorngame -j6 >/dev/null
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
# The memory a big recording takes as the game reads it: 60 MiB of key lines of the usual
# length (its check line left wrong, so the game stops with code 2 once all of it is read).
python3 - "$out/big.vrec" <<'PY'
import random, sys
random.seed(24)
head = "vorngame-recording 2\nprogram 1.0.0\nsound-card yes\nperiod-drawing yes\ntime-of-day 0\nkeys\n"
with open(sys.argv[1], "w") as f:
    f.write(head)
    size, t, n = len(head), 0, 0
    while size < 60 << 20:
        d = random.randint(20000, 999999)
        line = "%d %s\n" % (d, "39" if n % 2 == 0 else "b9")
        f.write(line)
        size, t, n = size + len(line), t + d, n + 1
    f.write("end host 0 %d\nscreen %s\nsound 0 %s\ncheck %s\n" % (t, "0" * 16, "0" * 16, "0" * 16))
PY
peak=$( { /usr/bin/time -f '%M' "$build/vorngame" --replay "$out/big.vrec" 2>&1 >/dev/null || true; } | tail -1)
echo "reading a recording of $(( $(stat -c %s "$out/big.vrec") >> 20 )) MiB ($(grep -c '' "$out/big.vrec") lines):" \
     "$((peak / 1024)) MiB at most in the game"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
