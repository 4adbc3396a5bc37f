#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the FM chip costs during play: the release game in its window on a virtual display,
# sound rendered in real time by SDL's disk driver into /dev/null, keys from xdotool (through
# the title, shots with the space bar held, the cannon moving, GAME OVER and again). Reports the
# CPU share of one core taken by the audio thread (the mixer with the speaker and the FM voice)
# and, where perf can sample, by the chip's own code: the FM emulator and voice on the audio
# thread, the port side on the game's thread.
#
#   scripts/measure-opl.sh [seconds] [fire|watch]
# fire (the default) shoots all the time, so that the chip sounds nearly all the time; watch
# only lets the helicopter hop with its two short tones. BUILD=dir picks the build directory
# (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PLAYED=${1:-60}
PLAY=${2:-fire}
BUILD=${BUILD:-build}
WARM_UP=3  # seconds to the title, not measured
PERF_RATE=1000  # samples a second

source scripts/game-window.sh
need_x_tools measure-opl

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target Vorngame >/dev/null

work=$(mktemp -d)
cleanup() {
  [[ -n "${game:-}" ]] && kill "$game" 2>/dev/null || true
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$BUILD/vorngame" >/dev/null 2>"$work/stderr" &
game=$!

point_at_game_window measure-opl "$work/stderr"
sleep "$WARM_UP"

# CPU ticks (user + system) of each of the game's threads, as "id name ticks" lines.
thread_ticks() {
  for t in /proc/"$game"/task/*; do
    # Fields after the parenthesised name: utime and stime are the 12th and 13th.
    local fields=($(sed 's/.*) //' "$t/stat"))
    echo "${t##*/} $(tr ' ' '_' <"$t/comm") $(( fields[11] + fields[12] ))"
  done
}

# Play: through the title or GAME OVER, fire with the space bar held, move the cannon; or
# through the title once and watch.
play() {
  local until=$((SECONDS + SECONDS_PLAYED))
  if [[ "$PLAY" == watch ]]; then
    xdotool key Return
    sleep "$SECONDS_PLAYED"
    return
  fi
  while (( SECONDS < until )); do
    xdotool key Return
    xdotool keydown space; sleep 4; xdotool keyup space
    xdotool keydown Left; sleep 1; xdotool keyup Left
    xdotool keydown Right; sleep 1; xdotool keyup Right
  done
}

perf_data="$work/perf.data"
use_perf=0
if command -v perf >/dev/null && perf record -o "$work/probe" -F "$PERF_RATE" -- true >/dev/null 2>&1; then
  use_perf=1
fi

before=$(thread_ticks)
start=$(date +%s.%N)
if (( use_perf )); then
  perf record -o "$perf_data" -F "$PERF_RATE" -p "$game" -- sleep "$SECONDS_PLAYED" >/dev/null 2>&1 &
  recorder=$!
fi
play
(( use_perf )) && wait "$recorder"
end=$(date +%s.%N)
after=$(thread_ticks)
kill -0 "$game" 2>/dev/null || { echo "measure-opl: the game ended during play" >&2; exit 1; }

hz=$(getconf CLK_TCK)
echo "Played ${SECONDS_PLAYED} s ($PLAY) on $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //') ($(nproc) cores)"
echo "CPU share of one core, per thread of the game:"
join <(sort <<<"$before") <(sort <<<"$after") | awk -v hz="$hz" -v s="$start" -v e="$end" '
  { pct = ($5 - $3) / hz / (e - s) * 100; printf "  %-16s %6.2f %%\n", $2, pct }'

if (( use_perf )); then
  # Samples in the chip's code, whatever thread: the FM emulator (all of libadplug) and the
  # FM voice; the port side; the rest of the mixer.
  perf report -i "$perf_data" --stdio -n --sort dso,sym 2>/dev/null | awk -v rate="$PERF_RATE" -v secs="$SECONDS_PLAYED" '
    /^ *[0-9.]+%/ {
      n = $2
      if ($0 ~ /libadplug|OplVoice::/) fm += n
      else if ($0 ~ /OplChip|OplWrite|OplStatus|OplNote|PortBus|PortIn|PortOut/) port += n
      else if ($0 ~ /SoundRenderer::|SpeakerVoice::|BandLimitedStep::/) mix += n
      total += n
    }
    END {
      printf "Sampled by perf at %d Hz, as shares of one core:\n", rate
      printf "  FM emulator and voice   %6.2f %%\n", fm / rate / secs * 100
      printf "  rest of the mixer       %6.2f %%\n", mix / rate / secs * 100
      printf "  chip port side          %6.2f %%\n", port / rate / secs * 100
      printf "  whole game              %6.2f %%\n", total / rate / secs * 100
    }'
else
  echo "(perf cannot sample here: no split of the audio thread's share)"
fi
