#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages that are missing, one package a line in the lists:
#   scripts/install-deps.sh game   what building and playing the game needs: every game-deps.txt
#   scripts/install-deps.sh deb    that, and what building the Debian package needs besides
#   scripts/install-deps.sh        all of that and every deps.txt: the tests, the tools, the
#                                  Windows launcher and its runs under wine
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}
case "$mode" in
    game | deb) lists=(-name game-deps.txt) ;;
    all) lists=(-name game-deps.txt -o -name deps.txt) ;;
    *) echo "usage: $0 [game|deb|all]" >&2; exit 2 ;;
esac

packages=(cmake g++ make pkg-config)
[ "$mode" = game ] || packages+=(debhelper dpkg-dev)
[ "$mode" = all ] && packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev clang-format)
while IFS= read -r file; do
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] || packages+=("$pkg")
  done < "$file"
done < <(find . -path './build*' -prune -o \( "${lists[@]}" \) -print | sort)

# The browser test's npm packages need npm, unless the machine's node brought its own; the game
# alone needs neither.
[ "$mode" != all ] || command -v npm >/dev/null || packages+=(npm)

missing=()
for pkg in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# The game's own packages must install; others the archive cannot supply leave their tests to skip.
if ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  [ "$mode" != game ] || exit 1
  for pkg in "${missing[@]}"; do
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$pkg" >/dev/null ||
      echo "warning: could not install $pkg" >&2
  done
fi
