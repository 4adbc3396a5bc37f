#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the game as a web page into $BUILD/web (default build/web): index.html and the page's
# scripts, the program's JavaScript and wasm, the sound engine and its audio worklet, the icons,
# the manifest, the service worker and the licences.
#
# SDL2 and adplug (for its DOSBox OPL emulator) come from Debian's source packages, fetched into
# $BUILD/sources; SDL2 is configured and built for emscripten once into $BUILD/web-deps and
# reused afterwards (its configure runs the compiler for every check and takes minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
jobs=${JOBS:-$(nproc)}
out=$build/web
# emscripten's tools need node to find the modules Debian installs beside it.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

command -v emcmake >/dev/null ||
  { echo "build-web: emscripten is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

# zlib for the screenshots' PNG files; its version carries an epoch.
sources=$(scripts/fetch-debian-source.sh -d "$build/sources" libsdl2 adplug zlib=1:1.2.13.dfsg-1)
sdl_source=$(sed -n 1p <<<"$sources")
adplug_source=$(sed -n 2p <<<"$sources")

deps=$(mkdir -p "$build/web-deps" && cd "$build/web-deps" && pwd)
# Make cannot name files whose path holds the epoch's colon.
ln -sfn "$(sed -n 3p <<<"$sources")" "$deps/zlib-source"
sdl=$deps/sdl2
# Only what the host uses: video (the canvas through SDL's own framebuffer, no renderer), events,
# keyboard, audio; rebuilt when this list changes.
sdl_options=(-DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF
             -DSDL_TEST=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
             -DSDL_RENDER=OFF -DSDL_OPENGLES=OFF -DSDL_OPENGL=OFF)
if [[ ! -f $sdl/lib/libSDL2.a || "$(cat "$sdl/.options" 2>/dev/null)" != "${sdl_options[*]}" ]]; then
  echo "build-web: building SDL2 for emscripten (once; several minutes)" >&2
  rm -rf "$sdl"
  emcmake cmake -S "$sdl_source" -B "$deps/sdl2-build" -DCMAKE_INSTALL_PREFIX="$sdl" \
    "${sdl_options[@]}" >/dev/null
  cmake --build "$deps/sdl2-build" -j"$jobs" >/dev/null
  cmake --install "$deps/sdl2-build" >/dev/null
  echo "${sdl_options[*]}" >"$sdl/.options"
fi

mkdir -p "$out"
# The generators run under the machine's node (emcmake's default adds a flag newer ones refuse).
emcmake cmake -S . -B "$build/web-cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVORN_WEB_SDL2_PREFIX="$sdl" -DVORN_WEB_SDL2_SOURCE="$sdl_source" \
  -DVORN_WEB_ADPLUG_SOURCE="$adplug_source" \
  -DVORN_WEB_ZLIB_SOURCE="$deps/zlib-source" \
  -DVORN_WEB_OUT="$(cd "$out" && pwd)" -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build "$build/web-cmake" -j"$jobs" --target web_page
echo "build-web: the page is in $out" >&2
