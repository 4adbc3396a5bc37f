#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# The list is this file's own plus every deps.txt in the tree (one package a line).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config libsdl2-dev libadplug-dev libgtest-dev libgmock-dev googletest
          libbenchmark-dev hershey-fonts-data clang-format)
while IFS= read -r file; do
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] || packages+=("$pkg")
  done < "$file"
done < <(find . -name deps.txt -not -path './build*' | sort)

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
# Packages that the archive cannot supply leave their tests to skip; the build's own must install.
if ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  for pkg in "${missing[@]}"; do
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$pkg" >/dev/null ||
      echo "warning: could not install $pkg" >&2
  done
fi
