#!/usr/bin/env bash
# Start-up cost of the client (process start to the end of the login gate, which ends the
# program while no login dialog is installed) against a bare Qt window program, both from a
# copy of the program folder, offscreen. Prints the medians and their ratio.
# Usage: bench/startup_compare.sh [runs]   (after ./test.sh or scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MBTQ_BUILD_DIR:-$root/build}
runs=${1:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/dist/." "$work/"
export QT_QPA_PLATFORM=offscreen

median_ms() {  # command...
  local times=()
  for ((i = 0; i < runs; i++)); do
    local t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    local t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

(cd "$work" && client=$(median_ms ./mbtqMerge) &&
  peer=$(median_ms "$build/bench/qt_start_peer") &&
  echo "client start to gate 3: ${client} ms (median of $runs)" &&
  echo "bare Qt window peer:    ${peer} ms" &&
  awk -v a="$client" -v b="$peer" 'BEGIN { printf "ratio client/peer: %.1f\n", a / b }')
