#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The web page's figures (README): time to the title, download, CPU at the title and in play,
# the sound's timing, the first key or touch to the play screen, in Debian's headless chromium;
# on a desktop with the sound in the AudioWorklet and, for comparison, on the page's own thread;
# then on an emulated phone.
#
# Then the sound's timing: every sound event of a minute's play against its stamp, on a quiet
# machine and with every core kept busy beside it (stress-ng --cpu 0).
#
# usage: scripts/measure-web.sh [seconds] [OLD_COMMIT]
# With OLD_COMMIT (say main~3) the page of that commit is built too ($BUILD/web-old, from a
# detached worktree in $BUILD/web-old-tree) and measured beside this one in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
export JOBS=${JOBS:-6}
BUILD=$build scripts/test-web.sh >/dev/null
old=()
if [[ -n ${2:-} ]]; then
  tree=$build/web-old-tree
  git worktree remove --force "$tree" 2>/dev/null || rm -rf "$tree"
  git worktree add --detach "$tree" "$2" >/dev/null
  # The old tree builds with this one's SDL2 and Debian sources.
  mkdir -p "$tree/build"
  ln -sfn "$(cd "$build/web-deps" && pwd)" "$tree/build/web-deps"
  ln -sfn "$(cd "$build/sources" && pwd)" "$tree/build/sources"
  (cd "$tree" && BUILD=build scripts/build-web.sh >/dev/null 2>&1) ||
    { echo "measure-web: the page of $2 does not build" >&2; exit 1; }
  rm -rf "$build/web-old" && cp -r "$tree/build/web" "$build/web-old"
  git worktree remove --force "$tree"
  old=(--old "$build/web-old")
fi
for path in worklet script; do
  NODE_PATH=$build/web-test/node_modules node tests/web/measure.cjs "$build/web" "${1:-10}" $path "${old[@]}"
  echo
done
NODE_PATH=$build/web-test/node_modules node tests/web/measure.cjs "$build/web" "${1:-10}" worklet --phone "${old[@]}"
TIMING_SECONDS=60
timing() {
  NODE_PATH=$build/web-test/node_modules node tests/web/sound-timing.cjs "$build/web" "$TIMING_SECONDS" "${old[@]}"
}
echo
echo "== the sound against its stamps, ${TIMING_SECONDS} s of play; load $(cut -d' ' -f1-3 /proc/loadavg)"
timing
if command -v stress-ng >/dev/null; then
  stress-ng --cpu 0 --timeout $((4 * TIMING_SECONDS))s >/dev/null 2>&1 &
  busy=$!
  trap 'kill $busy 2>/dev/null || true' EXIT
  sleep 2
  echo "== the same with every core busy (stress-ng --cpu 0 beside it); load $(cut -d' ' -f1-3 /proc/loadavg)"
  timing
  kill $busy 2>/dev/null || true
else
  echo "(stress-ng is missing: apt-get install stress-ng for the figures with every core busy)"
fi
