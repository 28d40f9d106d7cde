#!/usr/bin/env bash
# The updater's download and install against their peers: a 100 MB package fetched from
# bureau-sim by the updater's code and by `curl -o` (goal: at least half curl's speed), and
# the built update package unpacked and installed by the updater's code and by `unzip -o`
# (goal: within twice unzip's time). Prints the best of three runs and the ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MBTQ_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" update_tool bureau-sim update_package >/dev/null
tool=$build/bench/update_tool
work=$(mktemp -d /tmp/update-compare.XXXXXX)
trap 'kill $sim_pid 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/sim" "$work/pkg"
head -c 100000000 /dev/urandom >"$work/pkg/big.bin"
"$build/tools/bureau-sim/bureau-sim" --port 0 --data "$work/sim" --plain-http >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [[ -s $work/sim.out ]] && break; sleep 0.1; done
url=$(head -1 "$work/sim.out")
curl -sS -H 'Content-Type: application/json' -d "{\"package\":\"$work/pkg/big.bin\"}" \
  "$url/__sim/update" >/dev/null

best() {  # best wall time in ms of three runs of "$@"
  local best=0
  for _ in 1 2 3; do
    local start end ms
    start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if ((best == 0 || ms < best)); then best=$ms; fi
  done
  echo "$best"
}
ours=$(best "$tool" download "$url/packages/big.bin" "$work/ours.bin")
peer=$(best curl -sS -o "$work/curl.bin" "$url/packages/big.bin")
cmp "$work/ours.bin" "$work/pkg/big.bin"
echo "download 100 MB: updater ${ours} ms, curl -o ${peer} ms, speed ratio $(echo "scale=2; $peer / $ours" | bc) (goal >= 0.5)"

package=$(ls "$build"/update/mbtq-update-*.zip | head -1)
install_ours() { rm -rf "$work/a"; mkdir -p "$work/a"; "$tool" install "$package" "$work/a"; }
install_peer() { rm -rf "$work/b"; mkdir -p "$work/b"; unzip -o -q "$package" -d "$work/b"; }
ours=$(best install_ours)
peer=$(best install_peer)
diff -r "$work/a" "$work/b/Files" >/dev/null
echo "unpack and replace: updater ${ours} ms, unzip -o ${peer} ms, time ratio $(echo "scale=2; $ours / $peer" | bc) (goal <= 2)"
