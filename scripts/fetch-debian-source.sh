#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fetches Debian source packages with apt into a build folder and unpacks each once.
#
# Usage: scripts/fetch-debian-source.sh [-d DIR] PACKAGE[=VERSION]...
#   -d DIR   where the sources go (default: build/sources)
#   PACKAGE  a source package; without =VERSION the version pinned in scripts/debian-sources.txt
#            is fetched, and a package with no pin there must be given one.
# Prints the unpacked folder of each package, one a line, on standard output (DIR/<pkg>-<version>),
# everything else on standard error. A folder already unpacked is reused without any download.
#
#   sdl=$(scripts/fetch-debian-source.sh -d build/sources libsdl2)
#
# The machine's apt configuration is left alone: a private source list, package lists and cache
# live in DIR/.apt, so neither root nor a deb-src line in /etc/apt is needed (only dpkg-dev for
# dpkg-source, and Debian's archive keyring). apt checks every file against the archive's signed
# index. Exit status: 0 when every package is unpacked, 1 with a message saying what failed.
#
# Environment: DEBIAN_MIRROR (default http://deb.debian.org/debian) and DEBIAN_SECURITY_MIRROR,
# DEBIAN_SUITE (default: this system's codename, else bookworm).
set -euo pipefail

declare -A pinned=()
while read -r pkg version _; do
  [[ -z "$pkg" || "$pkg" == \#* ]] || pinned[$pkg]=$version
done <"$(dirname "$0")/debian-sources.txt"

me=fetch-debian-source
fail() { echo "$me: $*" >&2; exit 1; }

dest=build/sources
while getopts d: opt; do
  case $opt in
    d) dest=$OPTARG ;;
    *) fail "usage: $0 [-d DIR] PACKAGE[=VERSION]..." ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -gt 0 ]] || fail "usage: $0 [-d DIR] PACKAGE[=VERSION]..."

wanted=()
for arg in "$@"; do
  pkg=${arg%%=*}
  version=${arg#*=}
  [[ "$arg" == *=* ]] || version=${pinned[$pkg]:-}
  [[ -n "$version" ]] || fail "no version pinned for $pkg; ask for one as $pkg=VERSION"
  wanted+=("$pkg=$version")
done

mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
# One fetch at a time per folder: parallel builds may ask for the same package.
exec 9>"$dest/.lock"
flock 9

missing=()
for want in "${wanted[@]}"; do
  [[ -f "$dest/${want/=/-}/.unpacked" ]] || missing+=("$want")
done

if [[ ${#missing[@]} -gt 0 ]]; then
  command -v dpkg-source >/dev/null || fail "dpkg-source is missing (apt-get install dpkg-dev)"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  [[ -r "$keyring" ]] || fail "$keyring is missing (apt-get install debian-archive-keyring)"
  suite=${DEBIAN_SUITE:-$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")}
  suite=${suite:-bookworm}
  mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
  security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

  apt_dir=$dest/.apt
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  cat >"$apt_dir/sources.list.d/debian.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: $keyring

Types: deb-src
URIs: $security
Suites: $suite-security
Components: main
Signed-By: $keyring
EOF
  # APT::Sandbox::User=root: downloads run as the calling user, whom the private folders belong to.
  apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
       -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
       -o Dir::State::status=/dev/null -o APT::Sandbox::User=root -qq)
  echo "$me: reading the source index of Debian $suite from $mirror" >&2
  apt-get "${apt[@]}" --error-on=any update >&2 ||
    fail "could not read Debian's source index from $mirror (no network, or a wrong DEBIAN_MIRROR?)"

  for want in "${missing[@]}"; do
    pkg=${want%%=*}
    version=${want#*=}
    have=$(apt-cache "${apt[@]}" showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | sort -u | xargs)
    [[ -n "$have" ]] || fail "Debian $suite has no source package $pkg"
    [[ " $have " == *" $version "* ]] ||
      fail "Debian $suite has $pkg $have, not the pinned $version (update the pin and check the build)"

    download=$dest/.download/$want
    rm -rf "$download"
    mkdir -p "$download"
    echo "$me: downloading $pkg $version" >&2
    (cd "$download" && apt-get "${apt[@]}" source --download-only "$want" >&2) ||
      fail "could not download the source of $pkg $version"
    dsc=$(ls "$download"/*.dsc 2>/dev/null | head -1)
    [[ -n "$dsc" ]] || fail "the download of $pkg $version has no .dsc file"

    # Unpacked in the download folder and moved to its place whole, so a broken run leaves no half
    # folder. --no-check: apt has already checked the files against the signed index.
    target=$dest/$pkg-$version
    rm -rf "$target"
    dpkg-source --no-check -x "$dsc" "$download/unpacked" >/dev/null 2>"$download/dpkg-source.log" ||
      { cat "$download/dpkg-source.log" >&2; fail "could not unpack $dsc"; }
    touch "$download/unpacked/.unpacked"
    mv "$download/unpacked" "$target"
    rm -rf "$download"
  done
  rmdir "$dest/.download" 2>/dev/null || true
fi

for want in "${wanted[@]}"; do
  echo "$dest/${want/=/-}"
done
