#!/usr/bin/env bash
# What an assistive client costs the spreadsheet view, and what the view's accessibility costs
# without one. One private X display and session bus with the AT-SPI bus; the scrolling run
# (spreadsheet_a11y_scroll: 20,000 × 20 sheet, page steps down with focus moves, back up by
# the scroll bar, every step painted) in four interleaved kinds of run:
#   off     no session bus for the process: the accessibility bridge cannot start
#   off2    the same again, to show the run-to-run noise
#   idle    the bus is there but nothing asks for accessibility (a desktop without a screen
#           reader): the ordinary clerk
#   client  the bridge on and a pyatspi client listening to focus/text/table events and
#           reading each source back
# Prints the medians (wall and CPU ms) and the ratios to "off". On a loaded machine the CPU
# figures are the ones to read: wall time then mostly measures the other processes.
# Usage: bench/spreadsheet_a11y_compare.sh [rounds] [steps]   (after building the target
# spreadsheet_a11y_scroll). Installs xvfb, at-spi2-core, python3-pyatspi, dbus from Debian when
# missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MBTQ_BUILD_DIR:-$root/build}
rounds=${1:-5}
steps=${2:-50}
prog=$build/bench/spreadsheet_a11y_scroll
client=$root/bench/spreadsheet_a11y_client.py

inner() {
  local work
  work=$(mktemp -d)
  local disp=":$((RANDOM % 400 + 500))"
  Xvfb "$disp" -screen 0 1366x768x24 >/dev/null 2>&1 &
  local xpid=$!
  export DISPLAY=$disp
  sleep 1
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  local apid=$!
  sleep 1
  unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY
  export QT_QPA_PLATFORM=xcb
  local kind line
  for ((round = 1; round <= rounds; round++)); do
    for kind in off idle client off2; do
      rm -f "$work/ready"
      case $kind in
        off | off2)
          line=$(DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$prog" --steps "$steps" 2>/dev/null || true)
          ;;
        idle)
          line=$("$prog" --steps "$steps" 2>/dev/null || true)
          ;;
        client)
          /usr/bin/python3 "$client" spreadsheet_a11y_scroll "$work/ready" >"$work/heard" 2>/dev/null &
          local cpid=$!
          line=$(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$prog" --steps "$steps" --ready-file "$work/ready" 2>/dev/null || true)
          wait "$cpid" || true
          line="$line $(cat "$work/heard")"
          ;;
      esac
      # A run whose window never showed prints nothing and is left out.
      if [[ $line == wall_ms=* ]]; then
        echo "$round $kind $line" | tee -a "$work/runs" >&2
      else
        echo "$round $kind (left out: the window never showed)" >&2
      fi
    done
  done
  kill "$apid" "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  awk '
    { kind = $2; split($3, w, "="); split($4, c, "="); n[kind]++; wall[kind, n[kind]] = w[2]; cpu[kind, n[kind]] = c[2] }
    function median(arr, kind, cnt,   i, j, t, v) {
      for (i = 1; i <= cnt; i++) v[i] = arr[kind, i]
      for (i = 1; i <= cnt; i++) for (j = i + 1; j <= cnt; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return cnt % 2 ? v[(cnt + 1) / 2] : (v[cnt / 2] + v[cnt / 2 + 1]) / 2
    }
    END {
      split("off off2 idle client", kinds, " ")
      for (k = 1; k <= 4; k++) { mw[kinds[k]] = median(wall, kinds[k], n[kinds[k]]); mc[kinds[k]] = median(cpu, kinds[k], n[kinds[k]]) }
      for (k = 1; k <= 4; k++)
        printf "%-7s median wall %8.1f ms  cpu %8.1f ms  ratio to off: wall %.3f  cpu %.3f\n", kinds[k], mw[kinds[k]], mc[kinds[k]], mw[kinds[k]] / mw["off"], mc[kinds[k]] / mc["off"]
    }' "$work/runs"
  rm -rf "$work"
}

if [[ ${A11Y_COMPARE_INNER:-} == 1 ]]; then
  inner
  exit
fi
[[ -x $prog ]] || { echo "build the target spreadsheet_a11y_scroll first" >&2; exit 1; }
for p in xvfb:Xvfb at-spi2-core:/usr/libexec/at-spi-bus-launcher \
  python3-pyatspi:/usr/lib/python3/dist-packages/pyatspi dbus:dbus-run-session; do
  [[ -e ${p#*:} ]] || command -v "${p#*:}" >/dev/null ||
    apt-get install -y -qq "${p%%:*}" >/dev/null 2>&1
done
A11Y_COMPARE_INNER=1 rounds=$rounds steps=$steps dbus-run-session -- "$0" "$@" \
  2> >(grep -v 'AccessDenied\|fd limit' >&2)
