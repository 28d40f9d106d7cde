#!/usr/bin/env bash
# Fuzzes the .xlsx reader: installs clang 16 if it is missing (its own package list, so the
# normal build stays lean), builds fuzz/ with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own, makes a seed corpus of small
# workbooks and runs the target for the given number of seconds.
# Usage: scripts/fuzz.sh [seconds]   (default 600)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=${MBTQ_FUZZ_BUILD_DIR:-$root/build-fuzz}

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done <"$root/scripts/fuzz-packages.txt"
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

CC=clang-16 CXX=clang++-16 cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2

corpus=$build/corpus
seeds=$build/seeds
rm -rf "$seeds"
/usr/bin/python3 "$root/fuzz/make_seeds.py" "$seeds"
mkdir -p "$corpus" "$build/crashes"
# Bounded memory and input size: a refusal must come before any large allocation.
"$build/xlsx_reader_fuzz" "$corpus" "$seeds" -max_total_time="$seconds" -max_len=65536 \
  -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 -artifact_prefix="$build/crashes/"
