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

# The zip a web host gets carries the licences, each the text it names.
zip=$build/web-test-page.zip
scripts/web-zip.sh "$build/web" "$zip"
listing=$(cmake -E tar tf "$zip")
while read -r file text; do
  grep -qx "$file" <<<"$listing" || { echo "test-web: $file is missing from the zip" >&2; exit 1; }
  grep -q "$text" "$build/web/$file" || { echo "test-web: $file does not say \"$text\"" >&2; exit 1; }
done <<'LICENCES'
LICENSE.txt GNU GENERAL PUBLIC LICENSE
NOTICE.txt The Hershey Fonts were originally created by Dr. A. V. Hershey
LICENSE-SDL2.txt Sam Lantinga
LICENSE-adplug.txt GNU LESSER GENERAL PUBLIC LICENSE
LICENSE-zlib.txt Jean-loup Gailly and Mark Adler
LICENSE-emscripten.txt Upstream-Name: emscripten
LICENCES
rm -f "$zip"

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
