#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests except the LibreOffice interop
# (ctest label "libreoffice", see the README).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/build.sh"
cd "${MBTQ_BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 600 -LE libreoffice
