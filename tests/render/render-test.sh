#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# vorngame-render turns a recording into what it promises: frames at the rate asked for over the
# whole game, the pictures asked for, the game's sound as a WAV as long as the game, one video
# with its sound as long as the game, 10 frames a second unless told otherwise, under any file
# name (ffmpeg is started without a shell, and a name beginning with '-' is a file's); ends with 1
# for a recording that the game does not follow, and refuses a damaged one with exit 2.
#   render-test.sh VORNGAME_RENDER RECORDING DIVERGING_RECORDING
set -uo pipefail
tool=$1
recording=$2
diverging=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The game's length from the recording's end line, in microseconds.
length=$(awk '$1 == "end" { print $4 }' "$recording")
out=$scratch/out
"$tool" "$recording" "$out" --rate 10 --frame 5000 five.png --video "$out/game.mp4" \
  >"$scratch/said" 2>&1 || { cat "$scratch/said"; fail "render did not end as recorded"; }
grep -q "the replay ended as recorded" "$scratch/said" || fail "no word that the replay ended as recorded"

frames=$(ls "$out" | grep -c '^frame-[0-9]\{6\}\.png$')
want_frames=$((length / 100000 + 1))
[ "$frames" -eq "$want_frames" ] ||
  fail "$frames frames for a game of $length us at 10 a second, not $want_frames"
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

# Names a shell or ffmpeg would misread: one beginning with '-', and one with a quote, a space,
# a dollar sign and a colon; both from the folder the renderer was started in.
mkdir -p "$scratch/here"
for name in "-dash.mp4" "it's \$HOME: a game.mkv"; do
    (cd "$scratch/here" && "$tool" "$recording" frames --rate 5 --to 3000 --video="$name") \
        >"$scratch/said" 2>&1 || { cat "$scratch/said"; fail "no video named '$name'"; }
    [ -s "$scratch/here/$name" ] || fail "the video named '$name' is not where it was asked for"
done
[ "$(ls "$scratch/here" | wc -l)" -eq 3 ] || fail "files beside the videos: $(ls "$scratch/here")"
# Without ffmpeg on PATH: one line saying so, and exit 1.
(PATH=/nonexistent "$tool" "$recording" "$scratch/noff" --rate 5 --to 1000 --video "$scratch/x.mp4") \
    >/dev/null 2>"$scratch/err"
code=$?
[ "$code" -eq 1 ] && grep -q "ffmpeg could not be started" "$scratch/err" &&
    [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "without ffmpeg: exit $code, '$(cat "$scratch/err")'"
# The command line: GNU forms taken, a bad one refused with one line and exit 2.
"$tool" --help | head -n1 | grep -q "^Usage: vorngame-render \[OPTION\]... RECORDING FOLDER$" ||
    fail "--help does not name vorngame-render"
for bad in "--rate=x $recording out" "$recording" "--colour $recording out" "$recording out extra"; do
    # shellcheck disable=SC2086
    "$tool" $bad >/dev/null 2>"$scratch/err"
    code=$?
    [ "$code" -eq 2 ] && [ "$(wc -l <"$scratch/err")" -eq 1 ] ||
        fail "'$bad' gave exit $code and '$(cat "$scratch/err")'"
done

# No --rate: 10 frames a second.
"$tool" "$recording" "$scratch/default" >"$scratch/said" 2>&1 ||
  { cat "$scratch/said"; fail "render without --rate did not end as recorded"; }
frames=$(ls "$scratch/default" | grep -c '^frame-[0-9]\{6\}\.png$')
[ "$frames" -eq "$want_frames" ] || fail "$frames frames without --rate, not $want_frames (10 a second)"

# A recording the game does not follow: exit 1, and said.
"$tool" "$diverging" "$scratch/own-way" --rate 1 >"$scratch/said" 2>&1
code=$?
[ "$code" -eq 1 ] || fail "a replay that went its own way gave exit $code, not 1"
grep -q "the replay did NOT end as recorded" "$scratch/said" || fail "no word that the replay went its own way"

# One changed byte: refused, with the line that is wrong.
sed 's/^keys$/keyz/' "$recording" >"$scratch/damaged.vrec"
"$tool" "$scratch/damaged.vrec" "$scratch/d" >"$scratch/said" 2>&1
code=$?
[ "$code" -eq 2 ] || fail "a damaged recording gave exit $code, not 2"
grep -q "damaged.vrec: line 6:" "$scratch/said" || fail "no line naming the fault: $(cat "$scratch/said")"

[ "$failures" -eq 0 ] && echo "render: $want_frames frames, $samples samples, video of $seconds s"
exit $((failures > 0))
