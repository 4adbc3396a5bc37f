#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The snapshot tool's --render turns a recording into what it promises: frames at the rate asked
# for over the whole game, the pictures asked for, the game's sound as a WAV as long as the game,
# one video with its sound as long as the game; and refuses a damaged recording with exit 2.
#   render-test.sh VORN_SNAPSHOT RECORDING
set -uo pipefail
tool=$1
recording=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The game's length from the recording's end line, in microseconds.
length=$(awk '$1 == "end" { print $4 }' "$recording")
out=$scratch/out
"$tool" --render "$recording" "$out" --rate 10 --frame 5000 five.png --video "$out/game.mp4" \
  >"$scratch/said" 2>&1 || { cat "$scratch/said"; fail "render did not end as recorded"; }
grep -q "the replay ended as recorded" "$scratch/said" || fail "no word that the replay ended as recorded"

frames=$(ls "$out" | grep -c '^frame-[0-9]\{6\}\.png$')
want=$((length / 100000 + 1))
[ "$frames" -eq "$want" ] || fail "$frames frames for a game of $length us at 10 a second, not $want"
[ -s "$out/five.png" ] || fail "the picture asked for at 5 s is missing"
head -c 8 "$out/frame-000000.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "frames are not PNG"

# 16-bit mono at 48 kHz after a 44-byte header.
samples=$(( ($(stat -c %s "$out/game.wav") - 44) / 2 ))
want=$((length * 48 / 1000))
[ $((samples - want)) -le 48 ] && [ $((want - samples)) -le 48 ] ||
  fail "the WAV holds $samples samples, not about $want"

if command -v ffprobe >/dev/null; then
  streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$out/game.mp4" | sort | tr '\n' ' ')
  [ "$streams" = "audio video " ] || fail "the video's streams are '$streams'"
  seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/game.mp4")
  awk -v s="$seconds" -v l="$length" 'BEGIN { d = s - l / 1e6; exit !(d < 0.5 && d > -0.5) }' ||
    fail "the video lasts $seconds s, the game $((length / 1000)) ms"
else
  fail "no ffprobe (ffmpeg) to look at the video"
fi

# One changed byte: refused, with the line that is wrong.
sed 's/^keys$/keyz/' "$recording" >"$scratch/damaged.vrec"
"$tool" --render "$scratch/damaged.vrec" "$scratch/d" >"$scratch/said" 2>&1
code=$?
[ "$code" -eq 2 ] || fail "a damaged recording gave exit $code, not 2"
grep -q "damaged.vrec: line 6:" "$scratch/said" || fail "no line naming the fault: $(cat "$scratch/said")"

[ "$failures" -eq 0 ] && echo "render: $frames frames, $samples samples, video of $seconds s"
exit $((failures > 0))
