#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The web page's figures (README): time to the title, download, CPU at the title and in play,
# the sound's timing, in Debian's headless chromium; with the sound in the AudioWorklet, and for
# comparison on the page's own thread. usage: scripts/measure-web.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
BUILD=$build scripts/test-web.sh >/dev/null
for path in worklet script; do
  NODE_PATH=$build/web-test/node_modules node tests/web/measure.cjs "$build/web" "${1:-10}" $path
  echo
done
