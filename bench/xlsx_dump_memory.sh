#!/usr/bin/env bash
# Peak memory of `xlsx-tool dump` on the 20,000-row x 20-column benchmark workbook against a
# run of the same program that only loads it (`xlsx-tool load`): the dump's own cost on top
# of the loaded workbook. Prints both peaks (maximum resident size) and their ratio.
# Usage: bench/xlsx_dump_memory.sh   (after ./test.sh or scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MBTQ_BUILD_DIR:-$root/build}
tool=${XLSX_TOOL_BIN:-$build/tools/xlsx-tool/xlsx-tool}
bench=${XLSX_BENCH_BIN:-$build/bench/xlsx_io_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The benchmark program writes the workbook the other comparisons use.
XLSX_BENCH_DIR=$work "$bench" --benchmark_filter=LoadedMemory >/dev/null

/usr/bin/python3 - "$tool" "$work/bench.xlsx" <<'PY'
import os, subprocess, sys
tool, book = sys.argv[1], sys.argv[2]

def peak_mb(*args):
    """Maximum resident size of one run of the tool, its output thrown away."""
    with open(os.devnull, "wb") as null:
        p = subprocess.Popen([tool, *args], stdout=null)
        _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{tool} {' '.join(args)} failed")
    return usage.ru_maxrss / 1024.0

load = min(peak_mb("load", book) for _ in range(3))
dump = min(peak_mb("dump", book) for _ in range(3))
size = os.path.getsize(book) / 1e6
print(f"workbook: {size:.1f} MB, 20,000 x 20 cells")
print(f"peak memory: load only {load:7.1f} MB | dump {dump:7.1f} MB")
print(f"dump / load only: {dump / load:5.2f}x  (goal <= 3)")
PY
