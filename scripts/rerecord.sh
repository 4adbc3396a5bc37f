#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Records again, on the simulated PC, the games kept as recordings: the tests' (tests/recordings)
# and the README's (docs/readme.vrec), each from its session script. Run it when the game's
# behaviour changes on purpose; the change shows in the recordings' diff.
#   scripts/rerecord.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target vorn_snapshot -j"$(nproc)" >/dev/null
out="$build/rerecorded"
record() {  # SESSION DESTINATION
  local name
  name=$(sed -n 's/^record[[:space:]]\+\([^[:space:]#]*\).*/\1/p' "$1")
  "$build/tools/snapshot/vorn_snapshot" "$1" "$out" >/dev/null
  cp "$out/$name" "$2"
  echo "$2"
}
for session in tests/recordings/*.session; do
  record "$session" tests/recordings/
done
record tools/snapshot/readme.session docs/readme.vrec
git --no-pager diff --stat -- tests/recordings docs/readme.vrec || true
