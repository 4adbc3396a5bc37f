#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Packs the built page for a web host: every file of PAGE_DIR (the licences among them) at the
# zip's top. usage: scripts/web-zip.sh PAGE_DIR ZIP
set -euo pipefail
[[ $# -eq 2 && -f $1/index.html ]] || { echo "usage: $0 PAGE_DIR ZIP (PAGE_DIR holding the built page)" >&2; exit 2; }
zip=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
rm -f "$zip"
cd "$1" && cmake -E tar cf "$zip" --format=zip .
