#!/usr/bin/env bash
# Load + recalculate + save of the 20,000-row x 20-column benchmark workbook as whole
# processes: `xlsx-tool roundtrip` against openpyxl's load + save of the same file (a clerk's
# script), plus the parts of ours (process start, load only). Medians of several runs and
# the ratio openpyxl / ours.
# Usage: bench/xlsx_roundtrip_compare.sh [runs]   (after ./test.sh or scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MBTQ_BUILD_DIR:-$root/build}
tool=${XLSX_TOOL_BIN:-$build/tools/xlsx-tool/xlsx-tool}
bench=${XLSX_BENCH_BIN:-$build/bench/xlsx_io_bench}
runs=${1:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
XLSX_BENCH_DIR=$work "$bench" --benchmark_filter=LoadedMemory >/dev/null

/usr/bin/python3 - "$tool" "$work" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
tool, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
book = os.path.join(work, "bench.xlsx")
peer = ("import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "wb.save(sys.argv[2])\n")

def median_ms(argv, expect=0):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        rc = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        times.append((time.perf_counter() - t0) * 1000)
        if rc != expect:
            sys.exit(f"{' '.join(argv)} ended with {rc}")
    return statistics.median(times)

start = median_ms([tool], expect=2)  # usage only: the cost of starting the process
load = median_ms([tool, "load", book])
ours = median_ms([tool, "roundtrip", book, os.path.join(work, "ours.xlsx")])
theirs = median_ms(["/usr/bin/python3", "-c", peer, book, os.path.join(work, "openpyxl.xlsx")])
print(f"xlsx-tool start only:        {start:8.1f} ms")
print(f"xlsx-tool load:              {load:8.1f} ms")
print(f"xlsx-tool roundtrip:         {ours:8.1f} ms  (medians of {runs})")
print(f"openpyxl load + save:        {theirs:8.1f} ms")
print(f"openpyxl / ours, whole process: {theirs / ours:5.1f}x  (goal >= 15)")
PY
