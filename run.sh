#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client from the program folder.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run.sh: no display; start it as: xvfb-run -a ./run.sh" >&2
  exit 1
fi
"$root/scripts/build.sh"
dist=${MBTQ_BUILD_DIR:-$root/build}/dist
cd "$dist"
exec ./mbtqMerge
