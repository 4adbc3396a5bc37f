#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The installed game as a player's desktop and a packager find it.
#   install-test.sh install BUILD   cmake --install into a scratch root (DESTDIR)
#   install-test.sh package DEB     the Debian package (package-test.sh builds it), unpacked
# Either way: the files in their standard places, the desktop entry, the AppStream metainfo and
# the manual page accepted by their own tools, the icons at their sizes, the shell's completion,
# and the installed launcher starting the installed game.
set -uo pipefail
mode=$1
where=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

case "$mode" in
    install)
        DESTDIR=$root cmake --install "$where" --prefix /usr >"$scratch/log" 2>&1 ||
            { cat "$scratch/log"; fail "cmake --install"; exit 1; }
        ;;
    package)
        deb=$where
        echo "package: $(basename "$deb")"
        dpkg -x "$deb" "$root" || fail "dpkg -x"
        dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2"
        ;;
    *) echo "usage: $0 install BUILD | package DEB" >&2; exit 2 ;;
esac

app=org.vorngame.Vorngame
for file in usr/games/vorngame usr/games/vornakel32 usr/share/applications/$app.desktop \
            usr/share/metainfo/$app.metainfo.xml usr/share/man/man6/vorngame.6.gz \
            usr/share/man/man6/vornakel32.6.gz usr/share/man/man6/vorngame-render.6.gz \
            usr/share/doc/vorngame/copyright \
            usr/share/bash-completion/completions/vorngame; do
    [ -f "$root/$file" ] || fail "$file is not installed"
done
# Commands are lowercase, and each names itself so.
for program in vorngame vornakel32 vorngame-render; do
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
# Every exit status the program can end with, and only those; what it reads from the environment.
section() { col -bx <"$scratch/man" | sed -n "/^$1\$/,/^[A-Z]/p" | sed '1d;$d'; }
codes=$(section "EXIT STATUS" | grep -oE '^ {7}[0-9]+(, [0-9]+)*' | grep -oE '[0-9]+' | tr '\n' ' ')
[ "$codes" = "0 1 2 3 203 207 255 " ] || fail "the manual page's exit statuses are '$codes'"
for variable in XDG_CONFIG_HOME HOME XDG_PICTURES_DIR DISPLAY; do
    section ENVIRONMENT | grep -q "^ \{7\}.*\b$variable\b" ||
        fail "the manual page's ENVIRONMENT does not name $variable"
done

# bash completes the options, and the values of those that take one, by the command's name.
mkdir -p "$scratch/recordings" && touch "$scratch/recordings/game.vrec" "$scratch/recordings/notes.txt"
completion() {
    (cd "$scratch/recordings" && bash -c 'source /usr/share/bash-completion/bash_completion
        source "$1"; shift
        compopt() { :; }  # outside an interactive line a completion takes no options
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        function=$(complete -p vorngame | sed "s/.*-F \([^ ]*\) .*/\1/")
        "$function" vorngame "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
        echo "${COMPREPLY[*]}"' completion "$root/usr/share/bash-completion/completions/vorngame" "$@")
}
while IFS='|' read -r words expected; do
    eval "got=\$(completion vorngame $words)"
    [ "$got" = "$expected" ] || fail "completing 'vorngame $words' gives '$got', not '$expected'"
done <<'CASES'
--so|--sound=
--sound ''|adlib speaker none
--sound=sp|speaker
-s ''|1 2 3 4 5 6 7 8
--full|--fullscreen
--v|--version --volume=
--replay ''|game.vrec
CASES

# The installed renderer makes the sound of a recorded game (the frames and video: render-test.sh).
recording=$(dirname "$(realpath "$0")")/../recordings/esc.vrec
"$root/usr/games/vorngame-render" "$recording" "$scratch/rendered" --rate 0 >"$scratch/render-said" 2>&1 &&
    grep -q "the replay ended as recorded" "$scratch/render-said" && [ -s "$scratch/rendered/game.wav" ] ||
    { cat "$scratch/render-said"; fail "the installed vorngame-render did not render a recording"; }
LC_ALL=C.UTF-8 man --warnings -l -Tutf8 "$root/usr/share/man/man6/vorngame-render.6.gz" \
    >/dev/null 2>"$scratch/man-warnings"
[ ! -s "$scratch/man-warnings" ] ||
    { cat "$scratch/man-warnings"; fail "vorngame-render's manual page does not format cleanly"; }

# Each icon is a PNG of its size, named as the desktop entry says.
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then fail "no ${size}x${size} icon"; continue; fi
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$(head -c4 "$png" | tail -c3)" = PNG ] && [ "$w" = "$size" ] && [ "$h" = "$size" ] ||
        fail "the ${size}x${size} icon is ${w}x${h}"
done

# Every size shows the one helicopter, drawn from the 32x32 picture pixel for pixel, the right way
# up and round, on see-through: its red tail at the left, its yellow body, black outline.
pixel() {  # pixel RGBA_LINES SIZE X Y: the RGBA of the pixel showing the 32x32 picture's (X, Y)
    local x y
    for ((x = 0; x * 32 / $2 < $3; x++)); do :; done
    for ((y = 0; y * 32 / $2 < $4; y++)); do :; done
    sed -n "$((y * $2 + x + 1))p" "$1" | tr -d ' '
}
command -v ffmpeg >/dev/null || fail "no ffmpeg to look at the icons"
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || continue
    ffmpeg -v error -i "$png" -f rawvideo -pix_fmt rgba - | od -An -v -tx1 -w4 >"$scratch/rgba"
    for check in "0 0 ......00 see-through" "30 30 ......00 see-through" "2 14 aa0000ff red" \
                 "16 16 ffff55ff yellow" "16 10 000000ff black"; do
        read -r x y want what <<<"$check"
        got=$(pixel "$scratch/rgba" "$size" "$x" "$y")
        [[ $got =~ ^$want$ ]] || fail "the ${size}x${size} icon at the picture's ($x, $y) is $got, not $what"
    done
done

# The desktop entry and the metainfo say what the README says of the game, and agree.
entry=$root/usr/share/applications/$app.desktop
metainfo=$root/usr/share/metainfo/$app.metainfo.xml
title=$(sed -n '1s/^# Vorngame — //p' "$(dirname "$0")/../../README.md")
name=$(sed -n 's/^Name=//p' "$entry")
[ "${name^^}" = "$title" ] || fail "the menu names the game '$name', the README '$title'"
[ "$(sed -n 's:.*<name>\(.*\)</name>.*:\1:p' "$metainfo")" = "$name" ] ||
    fail "the metainfo names the game otherwise than the menu"
grep -qx 'Terminal=false' "$entry" || fail "the desktop entry opens a terminal"
categories=$(sed -n 's/^Categories=//p' "$entry")
for category in Game ArcadeGame; do
    [[ ";$categories" == *";$category;"* ]] || fail "the desktop entry is not in the menu's $category"
    grep -q "<category>$category</category>" "$metainfo" || fail "the metainfo lacks $category"
done
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ "$launchable" = "$app.desktop" ] || fail "the metainfo launches $launchable, not the installed $app.desktop"
[ -f "$root/usr/share/doc/vorngame/NOTICE" ] || fail "NOTICE (the fonts' acknowledgements) is not installed"
if [ "$mode" = package ]; then
    section=$(dpkg-deb -f "$deb" Section)
    [ "$section" = games ] || fail "the package's section is '$section', not games"
fi

# The manual page describes every option that --help lists.
env -u DISPLAY "$root/usr/games/vorngame" --help >"$scratch/help" 2>&1 || fail "vorngame --help failed"
zcat "$root/usr/share/man/man6/vorngame.6.gz" | tr -d '\\' >"$scratch/man-source"
for option in $(grep -o -- '--[a-z][a-z-]*' "$scratch/help" | sort -u); do
    grep -q -- "$option" "$scratch/man-source" || fail "the manual page lacks $option, which --help lists"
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
