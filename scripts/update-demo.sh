#!/usr/bin/env bash
# Shows an update from start to end: build/dist copied as version 1.0 (one file changed, one
# missing, clerk data added), bureau-sim offering the package of `update_package` as 1.1, a
# first updater run cut off mid-download, a second one that resumes and installs.
# Usage: scripts/update-demo.sh [work folder]   (QT_QPA_PLATFORM=offscreen without a display)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MBTQ_BUILD_DIR:-$root/build}
work=${1:-$(mktemp -d /tmp/update-demo.XXXXXX)}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

"$root/scripts/build.sh" update_package bureau-sim Kestup >/dev/null
package=$(ls "$build"/update/mbtq-update-*.zip | head -1)
app=$work/app
upd=$app/RERIZEZIZ
mkdir -p "$work" && rm -rf "$app" && cp -a "$build/dist" "$app"
echo changed >"$app/ExcelSet.json"
rm -f "$app/valself.json"
mkdir -p "$app/saved/demo" && echo "clerk workbook" >"$app/saved/demo/save.xlsx"
printf '#!/bin/sh\necho "client started"\n' >"$app/client-probe" && chmod +x "$app/client-probe"

mkdir -p "$work/sim"
"$build/tools/bureau-sim/bureau-sim" --port 0 --data "$work/sim" >"$work/sim.out" 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [[ -s $work/sim.out ]] && break; sleep 0.1; done
url=$(head -1 "$work/sim.out")
ca=$work/sim/ca.pem
sim() { curl -sS --cacert "$ca" -H 'Content-Type: application/json' -d "$2" "$url$1" >/dev/null; }

cp "$ca" "$upd/bureau-ca.pem"
conf=$(iconv -f gbk -t utf-8 "$upd/LocalConf.ini" |
  sed -e "s#^FileServer=.*#FileServer=$url/update/check.do#" -e 's#^ExitTime=.*#ExitTime=1#' \
      -e 's#^RunExe=.*#RunExe=client-probe#' -e 's#^CaFile=.*#CaFile=bureau-ca.pem#')
printf '%s\n' "$conf" | iconv -f utf-8 -t gbk >"$upd/LocalConf.ini"
sim /__sim/update "{\"kind\":\"xml\",\"version\":\"1.1\",\"force\":\"Y\",\"describe\":\"demo 1.1\",\"package\":\"$package\"}"
name=$(basename "$package")
sim /__sim/fault "{\"path\":\"/packages/$name\",\"kind\":\"cut\",\"bytes\":3000000}"

echo "run 1: the transfer is cut after 3000000 bytes"
"$upd/Kestup" & first=$!
for _ in $(seq 600); do
  [[ $(stat -c %s "$upd/Dw_tmp.zip" 2>/dev/null || echo 0) == 3000000 ]] && break; sleep 0.1
done
kill $first; wait $first 2>/dev/null || true
echo "  partial package: $(stat -c %s "$upd/Dw_tmp.zip") bytes"

echo "run 2: resumes and installs"
"$upd/Kestup"
for _ in $(seq 100); do [[ -e $upd/Ren_upexe.sh ]] || break; sleep 0.1; done

echo "version: $(iconv -f gbk -t utf-8 "$upd/LocalConf.ini" | grep '^Version=')"
cmp -s "$app/ExcelSet.json" "$build/dist/ExcelSet.json" && echo "ExcelSet.json: replaced"
[[ -f $app/valself.json ]] && echo "valself.json: restored"
echo "clerk data: $(cat "$app/saved/demo/save.xlsx")"
cmp -s "$upd/Kestup" "$build/dist/RERIZEZIZ/Kestup" && echo "Kestup: the packaged one"
ls "$upd"
echo "log: $(ls "$upd"/logs/*_Update.log 2>/dev/null | head -1)"
