#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The installed game as a player's desktop and a packager find it.
#   install-test.sh BUILD install   cmake --install into a scratch root (DESTDIR)
#   install-test.sh BUILD package   the Debian package from CPack, lintian on it, unpacked
# Either way: the files in their standard places, the desktop entry, the AppStream metainfo and
# the manual page accepted by their own tools, the icons at their sizes, and the installed
# launcher starting the installed game.
set -uo pipefail
build=$(realpath "$1")
mode=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

case "$mode" in
    install)
        DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/log" 2>&1 ||
            { cat "$scratch/log"; fail "cmake --install"; exit 1; }
        ;;
    package)
        (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/log" 2>&1) ||
            { cat "$scratch/log"; fail "cpack"; exit 1; }
        deb=$(ls "$scratch"/deb/*.deb)
        echo "package: $(basename "$deb")"
        lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 ||
            { cat "$scratch/lintian"; fail "lintian finds errors in the package"; }
        grep -q '^W:' "$scratch/lintian" && { echo "lintian warnings:"; grep '^W:' "$scratch/lintian"; }
        dpkg -x "$deb" "$root" || fail "dpkg -x"
        dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2"
        ;;
    *) echo "usage: $0 BUILD install|package" >&2; exit 2 ;;
esac

app=org.vorngame.Vorngame
for file in usr/games/vorngame usr/games/vornakel32 usr/share/applications/$app.desktop \
            usr/share/metainfo/$app.metainfo.xml usr/share/man/man6/vorngame.6.gz \
            usr/share/man/man6/vornakel32.6.gz usr/share/doc/vorngame/copyright; do
    [ -f "$root/$file" ] || fail "$file is not installed"
done
# Commands are lowercase, and each names itself so.
for program in vorngame vornakel32; do
    [ -x "$root/usr/games/$program" ] || fail "$program is not executable"
done
for program in Vorngame Vornakel32; do
    [ ! -e "$root/usr/games/$program" ] || fail "usr/games/$program is installed: commands are lowercase"
done
[ "$("$root/usr/games/vorngame" --help | head -n1)" = "Usage: vorngame [OPTION]..." ] ||
    fail "vorngame --help does not name vorngame"
zcat "$root/usr/share/man/man6/vorngame.6.gz" | grep -q '^vorngame, vornakel32 \\-' ||
    fail "the manual page does not name vorngame and vornakel32"

desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/$app.desktop")
[ -x "$root/usr/games/$exec_name" ] || fail "the desktop entry runs $exec_name, which is not installed"
icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/$app.desktop")
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" >"$scratch/as" 2>&1 ||
    { cat "$scratch/as"; fail "appstreamcli validate"; }
# Software centres show the project's page and the README's pictures.
metainfo=$root/usr/share/metainfo/$app.metainfo.xml
grep -q '<url type="homepage">https://' "$metainfo" || fail "the metainfo names no homepage"
for picture in title play explosion prize gameover; do
    grep -q "<image type=\"source\" width=\"640\" height=\"480\">https://[^<]*/$picture.png</image>" \
        "$metainfo" || fail "the metainfo does not show $picture.png"
done
# The manual page formats without a warning.
LC_ALL=C.UTF-8 man --warnings -l -Tutf8 "$root/usr/share/man/man6/vorngame.6.gz" \
    >"$scratch/man" 2>"$scratch/man-warnings"
[ -s "$scratch/man" ] && [ ! -s "$scratch/man-warnings" ] ||
    { cat "$scratch/man-warnings"; fail "the manual page does not format cleanly"; }

# Each icon is a PNG of its size, named as the desktop entry says.
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then fail "no ${size}x${size} icon"; continue; fi
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$(head -c4 "$png" | tail -c3)" = PNG ] && [ "$w" = "$size" ] && [ "$h" = "$size" ] ||
        fail "the ${size}x${size} icon is ${w}x${h}"
done

# The installed launcher, started from an empty folder with nothing on PATH, starts the installed
# game; with no display the game says so on the standard error it inherited.
mkdir -p "$scratch/empty" "$scratch/nopath"
(cd "$scratch/empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    PATH="$scratch/nopath" XDG_CONFIG_HOME="$scratch/empty" \
    "$root/usr/games/vornakel32" >"$scratch/game-out" 2>"$scratch/game-err") ||
    fail "the installed launcher failed"
for _ in $(seq 100); do
    grep -q "^Vorngame: no display" "$scratch/game-err" && break
    sleep 0.1
done
grep -q "^Vorngame: no display" "$scratch/game-err" ||
    { cat "$scratch/game-err"; fail "the installed launcher did not start the installed game"; }

if [ "$failures" -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "installed ($mode): every check passed"
