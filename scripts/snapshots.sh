#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Renders the README's pictures (docs/*.png) and its animated picture of a shot and an explosion
# (docs/shot.gif) from the recorded game docs/readme.vrec, replayed on the simulated PC; the
# game's sound goes to BUILD_DIR/snapshots/game.wav. Needs ffmpeg for the animation.
#   scripts/snapshots.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target vorn_snapshot -j"$(nproc)" >/dev/null
out="$build/snapshots"
rm -rf "$out"
# Machine times in milliseconds: the title, the first shot climbing under the helicopter, its
# explosion, the prize game after the first wave, GAME OVER; the animation from 36.5 s to 43 s.
"$build/tools/snapshot/vorn_snapshot" --render docs/readme.vrec "$out" \
  --rate 10 --from 36500 --to 43000 \
  --frame 900 title.png --frame 38500 play.png --frame 40000 explosion.png \
  --frame 240000 prize.png --frame 476000 gameover.png
for picture in title play explosion prize gameover; do
  cp "$out/$picture.png" docs/
done
ffmpeg -nostdin -loglevel error -y -framerate 10 -i "$out/frame-%06d.png" \
  -vf "scale=320:240:flags=neighbor,split[a][b];[a]palettegen=max_colors=16[p];[b][p]paletteuse=dither=none" \
  -loop 0 docs/shot.gif
echo "pictures and docs/shot.gif ($(stat -c %s docs/shot.gif) bytes) in docs/, the sound in $out/game.wav"
