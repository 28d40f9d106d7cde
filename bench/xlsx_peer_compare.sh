#!/usr/bin/env bash
# Workbook load and save against peers on the same 20,000-row x 20-column workbook: our
# reader vs openpyxl and vs raw unzip + pugixml, our writer vs openpyxl and vs
# libxlsxwriter, and the memory of the loaded workbook. Prints the times and the ratios.
# Usage: bench/xlsx_peer_compare.sh   (after ./test.sh or scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MBTQ_BUILD_DIR:-$root/build}
bench=${XLSX_BENCH_BIN:-$build/bench/xlsx_io_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XLSX_BENCH_DIR=$work

"$bench" --benchmark_format=json --benchmark_min_time=1 --benchmark_filter=-LoadedMemory \
  >"$work/ours.json"
# Memory in a process of its own, so earlier runs' freed memory doesn't hide it.
"$bench" --benchmark_format=json --benchmark_filter=LoadedMemory >"$work/memory.json"

# openpyxl: one load and one save of the same file, as a clerk's tool would do them.
/usr/bin/python3 - "$work/bench.xlsx" "$work/openpyxl.xlsx" >"$work/openpyxl.json" <<'PY'
import json, sys, time
import openpyxl
t0 = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1])
t1 = time.perf_counter()
wb.save(sys.argv[2])
t2 = time.perf_counter()
json.dump({"load_ms": (t1 - t0) * 1000, "save_ms": (t2 - t1) * 1000}, sys.stdout)
PY

/usr/bin/python3 - "$work/ours.json" "$work/openpyxl.json" "$work/memory.json" <<'PY'
import json, sys
ours = {b["name"].split("/")[0]: b for f in (sys.argv[1], sys.argv[3])
        for b in json.load(open(f))["benchmarks"]}
peer = json.load(open(sys.argv[2]))
def ms(name):
    return ours[name]["real_time"] if name in ours else float("nan")
load, raw, save = ms("OurLoad"), ms("RawUnzipPugixml"), ms("OurSave")
lxw = ms("LibxlsxwriterSave")
mem = ours.get("LoadedMemory", {})
print(f"load:  ours {load:8.1f} ms | openpyxl {peer['load_ms']:8.1f} ms | raw unzip+pugixml {raw:6.1f} ms")
print(f"save:  ours {save:8.1f} ms | openpyxl {peer['save_ms']:8.1f} ms | libxlsxwriter {lxw:10.1f} ms")
print(f"openpyxl load / ours:       {peer['load_ms'] / load:6.1f}x  (goal >= 15)")
print(f"ours load / raw unzip+parse: {load / raw:6.2f}x  (goal <= 2.5)")
print(f"openpyxl save / ours:       {peer['save_ms'] / save:6.1f}x  (goal >= 15)")
print(f"ours save / libxlsxwriter:  {save / lxw:6.2f}x  (goal <= 2)")
print(f"loaded workbook: held {mem.get('held_MB', float('nan')):.1f} MB, "
      f"peak while loading {mem.get('peak_MB', float('nan')):.1f} MB  (goal <= 150)")
PY
