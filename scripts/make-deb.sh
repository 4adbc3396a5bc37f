#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian packages, source and binary, built the Debian way from a clean copy of the tree:
#   scripts/make-deb.sh [OUT]    OUT (default build-deb): vorngame_VERSION.dsc and .tar.xz,
#                                vorngame_VERSION_ARCH.deb, its -dbgsym, .buildinfo, .changes
# Only the tree's own files go into the copy (no build folders); debian/rules builds the game
# and its launcher alone. JOBS sets the compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
version=$(dpkg-parsechangelog -S Version)
copy=$out/vorngame-$version
rm -rf "$out"
mkdir -p "$copy"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # What git holds and what is new but not ignored; a file deleted meanwhile is left out.
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar -c --null -T - -f - | tar -x -C "$copy"
else
    tar -c --exclude='./build*' -f - . | tar -x -C "$copy"
fi
cd "$copy"
DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc
rm -rf "$copy"
ls "$out"
