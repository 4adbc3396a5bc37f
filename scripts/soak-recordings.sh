#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Long games of random keys, played at once in real windows (each game on a virtual X display of
# its own, keys by xdotool's XTest), recorded, and each recording replayed on the simulated PC:
# every one must end as recorded. The keys are a hand's on a keyboard: short space presses (35
# to 120 ms), the arrows and the keypad with NumLock going on and off, Ctrl, Shift, Alt, Tab,
# Backspace, Return, keys held together and held into their repeats. Not part of make test.
#   scripts/soak-recordings.sh [GAMES] [MINUTES] [BUILD_DIR]     (default: 4 games of 30 minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-4}
minutes=${2:-30}
build=${3:-build}

source scripts/game-window.sh
need_x_tools soak-recordings
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j6 --target Vorngame vorngame-render >/dev/null

work=$(mktemp -d)
cleanup() {
  for s in "$work"/game*/server; do [[ -f "$s" ]] && kill "$(cat "$s")" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores; $games games of $minutes minutes"

# An xdotool script of random keys lasting $2 seconds, from seed $1.
random_keys() {
  awk -v seed="$1" -v seconds="$2" 'BEGIN {
    srand(seed)
    n = split("space space space space space space Left Right Left Right KP_4 KP_6 KP_8 KP_2 KP_5 " \
              "Num_Lock Control_L Shift_L Shift_R Alt_L Tab BackSpace Return Up Down a z", keys, " ")
    for (t = 0; t < seconds;) {
      k = keys[int(rand() * n) + 1]
      hold = rand() < 0.7 ? 0.035 + rand() * 0.085 : 0.12 + rand() * 0.8
      gap = rand() * 0.15
      printf "keydown %s\n", k
      if (k != "space" && rand() < 0.2) {  # held while the space bar is tapped
        printf "sleep %.3f\nkeydown space\nsleep %.3f\nkeyup space\n", rand() * 0.05, hold
        t += 0.05
      } else {
        printf "sleep %.3f\n", hold
      }
      printf "keyup %s\nsleep %.3f\n", k, gap
      t += hold + gap + 0.01
    }
  }'
}

# One game: its own display, the game recording, the keys, then SIGTERM. $1: its number.
play() {
  local dir="$work/game$1"
  mkdir -p "$dir"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>&1 &
  echo $! >"$dir/server"
  for _ in $(seq 100); do [[ -s "$dir/display" ]] && break; sleep 0.05; done
  export DISPLAY=:$(head -1 "$dir/display")
  SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=/nonexistent \
    "$build/vorngame" --record "$dir/game.vrec" >/dev/null 2>"$dir/err" &
  local game=$!
  point_at_game_window soak-recordings "$dir/err"
  sleep 1
  xdotool key space
  random_keys "$((20261225 + $1))" "$((minutes * 60))" >"$dir/keys.xdo"
  xdotool "$dir/keys.xdo"
  kill -TERM "$game"
  local code=0
  wait "$game" || code=$?
  echo "$code" >"$dir/code"
  kill "$(cat "$dir/server")" 2>/dev/null || true
}

for i in $(seq "$games"); do
  play "$i" &
done
wait

failed=0
for i in $(seq "$games"); do
  dir="$work/game$i"
  code=$(cat "$dir/code")
  if [[ "$code" != 0 || ! -s "$dir/game.vrec" ]]; then
    echo "game $i: ended with $code, recording of $(stat -c %s "$dir/game.vrec" 2>/dev/null || echo 0) bytes"
    cat "$dir/err"
    failed=$((failed + 1))
    continue
  fi
  start=$(date +%s%N)
  result=$("$build/vorngame-render" "$dir/game.vrec" "$dir/frames" --rate 0 2>&1 | tail -1) || true
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  presses=$(grep -c '^keydown' "$dir/keys.xdo")
  echo "game $i: $presses key presses, $(stat -c %s "$dir/game.vrec") bytes, $(grep -c '^mark ' "$dir/game.vrec") marks; rendered (sound, no frames) in $took ms: $result"
  [[ "$result" == "the replay ended as recorded" ]] || failed=$((failed + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$((games - failed)) of $games games replayed exactly"
((failed == 0))
