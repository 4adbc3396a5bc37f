#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The web page's tests in a real browser: builds the page ($BUILD/web), installs the test's npm
# packages (pinned by tests/web/package-lock.json) into $BUILD/web-test, and drives Debian's
# headless chromium through the DevTools protocol (tests/web/browser-test.cjs); first, the page's
# static server keeps to its folder (tests/web/server-test.cjs).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
scripts/build-web.sh
node tests/web/server-test.cjs >"$build/web-server-test.log" ||
  { cat "$build/web-server-test.log"; echo "test-web: the page's server failed its test" >&2; exit 1; }

if ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
  echo "test-web: SKIP: chromium could not be installed here, so the page is not tried in a browser"
  exit 0
fi
modules=$build/web-test
if [[ ! -d $modules/node_modules ]] || ! cmp -s tests/web/package-lock.json "$modules/package-lock.json"; then
  mkdir -p "$modules"
  cp tests/web/package.json tests/web/package-lock.json "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error)
fi
NODE_PATH=$modules/node_modules node tests/web/browser-test.cjs "$build/web"
