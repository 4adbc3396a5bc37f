#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The zip a Windows player downloads, as its list and its README show it: the two programs
# stripped, the player's README.txt (one screen, Windows line ends, what to double-click, the
# keys, the options, the settings and screenshots, the log, the licences) and the licences.
#   zip-test.sh BUILD   (makes the zip: make windows-zip)
set -uo pipefail
build=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --build "$build" --target vorn_windows_zip >"$scratch/log" 2>&1 ||
    { tail -n 20 "$scratch/log"; fail "the zip could not be made"; exit 1; }
zip=$build/Vorngame-windows.zip

listed=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
expected="Vorngame/
Vorngame/LICENSE-SDL2.txt
Vorngame/LICENSE-adplug.txt
Vorngame/LICENSE-mingw-w64-runtime.txt
Vorngame/LICENSE-zlib.txt
Vorngame/LICENSE.txt
Vorngame/NOTICE.txt
Vorngame/README.txt
Vorngame/Vornakel32.exe
Vorngame/Vorngame.exe"
[ "$listed" = "$expected" ] || { echo "$listed"; fail "the zip holds other files than a player's"; }

(cd "$scratch" && python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall()' "$zip")
readme=$scratch/Vorngame/README.txt
# One screen: at most 24 lines of at most 79 columns, each ending CR LF.
lines=$(wc -l <"$readme")
[ "$lines" -le 24 ] || fail "README.txt has $lines lines, more than a screen"
[ "$(tr -d '\r' <"$readme" | wc -L)" -le 79 ] || fail "README.txt has lines wider than a screen"
[ "$(grep -c $'\r$' "$readme")" -eq "$lines" ] || fail "README.txt's lines do not end CR LF"
text=$(tr -d '\r' <"$readme")
[ "$(head -n1 <<<"$text")" = "THE VORNAKEL (Vorngame 1.0.0) for Windows" ] ||
    fail "README.txt begins '$(head -n1 <<<"$text")'"
head -n4 <<<"$text" | grep -q "^Double-click Vornakel32.exe" ||
    fail "README.txt does not say first what to double-click"
for said in "Space" "Esc" "F12" "--help" "--scale" "--sound" "%APPDATA%\\vorngame\\vorngame.conf" \
            "Pictures folder" "Vorngame.log" "LICENSE.txt" "NOTICE.txt" "LICENSE-SDL2.txt"; do
    grep -qF -- "$said" <<<"$text" || fail "README.txt does not say '$said'"
done
grep -q 'make\|cmake\|\.png\|](' <<<"$text" && fail "README.txt holds the developer's README"

# The programs carry no symbols.
for exe in Vorngame.exe Vornakel32.exe; do
    symbols=$(x86_64-w64-mingw32-nm "$scratch/Vorngame/$exe" 2>&1)
    grep -q "no symbols" <<<"$symbols" || fail "$exe is not stripped ($(wc -l <<<"$symbols") symbols)"
done

if [ "$failures" -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "the Windows zip: a player's README, stripped programs, the licences"
