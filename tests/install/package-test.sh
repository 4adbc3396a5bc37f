#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian packages as make deb builds them (dpkg-buildpackage, source and binary):
#   package-test.sh SOURCE   SOURCE: the tree
# Built twice: from the tree, and again from the first build's source package, unpacked in
# another folder, at a later time, in another time zone and locale; the two .debs must be the
# same byte for byte. lintian --pedantic -I -E on the .deb and the .dsc shows nothing that an
# override does not explain; the package's build made the game and its launcher alone, with
# Debian's hardening; install-test.sh checks the unpacked package.
set -uo pipefail
source=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
jobs=${JOBS:-4}

JOBS=$jobs "$source/scripts/make-deb.sh" "$scratch/first" >"$scratch/first.log" 2>&1 ||
    { tail -n 40 "$scratch/first.log"; fail "make-deb.sh"; exit 1; }
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
deb=vorngame_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
dsc=$scratch/first/vorngame_$version.dsc
[ -f "$scratch/first/$deb" ] && [ -f "$dsc" ] || { ls "$scratch/first"; fail "no .deb or .dsc"; exit 1; }

# The package's build: the game and the launcher only, nothing of Windows, no tests.
grep -q 'Vorngame: tests OFF, tools OFF, Windows launcher OFF' "$scratch/first.log" ||
    fail "the package's build was not of the game and its launcher alone"
grep -Eq 'Cross-building|windows-sdl2|fetch-debian-source|tests/CMakeFiles' "$scratch/first.log" &&
    fail "the package's build made Windows programs or tests"

second=$scratch/second/in/another/folder
mkdir -p "$second"
dpkg-source -x "$dsc" "$second/vorngame-$version" >"$scratch/second.log" 2>&1 ||
    { cat "$scratch/second.log"; fail "dpkg-source -x"; exit 1; }
(cd "$second/vorngame-$version" &&
    TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="parallel=$jobs" \
        dpkg-buildpackage -b -us -uc) >>"$scratch/second.log" 2>&1 ||
    { tail -n 40 "$scratch/second.log"; fail "the second build"; exit 1; }
if ! cmp -s "$scratch/first/$deb" "$second/$deb"; then
    fail "the two builds' $deb differ"
    for part in first second; do
        dir=$([ $part = first ] && echo "$scratch/first" || echo "$second")
        mkdir -p "$scratch/$part-x"
        dpkg-deb -R "$dir/$deb" "$scratch/$part-x"
    done
    diff -r "$scratch/first-x" "$scratch/second-x" | head -n 20
fi

# No tag but those an override explains (with -I and -E every level, experimental included).
lintian --pedantic -I -E --tag-display-limit 0 "$scratch/first/$deb" "$dsc" >"$scratch/lintian" 2>&1
grep -E '^[EWIPX]: ' "$scratch/lintian" && fail "lintian finds the tags above"
grep -E "^O: " "$scratch/lintian"

# Debian's hardening in both programs: bound now, position-independent, no .comment section.
mkdir -p "$scratch/unpacked"
dpkg -x "$scratch/first/$deb" "$scratch/unpacked"
for program in vorngame vornakel32; do
    elf=$scratch/unpacked/usr/games/$program
    dynamic=$(readelf -d "$elf") sections=$(readelf -S "$elf")
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "$program is not bound now"
    grep -q 'Flags:.*PIE' <<<"$dynamic" || fail "$program is not position-independent"
    grep -q '\.comment' <<<"$sections" && fail "$program keeps its .comment section"
done
# The game calls functions that fortifying checks (the launcher none).
grep -q '_chk@' <<<"$(nm -D "$scratch/unpacked/usr/games/vorngame")" || fail "vorngame is not fortified"

"$here/install-test.sh" package "$scratch/first/$deb" || fail "the installed package"

if [ "$failures" -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "packages: built twice alike, lintian clean, installed files right"
