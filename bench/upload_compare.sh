#!/usr/bin/env bash
# The workbook upload against its peer: a 10 MB file posted to FileUploadCwbb on bureau-sim
# by the client's upload code and by `curl -F` with the same session cookie (goal: within
# 1.3 times curl's time). Prints the medians of seven interleaved runs and the ratio. (curl's
# part carries its default content type: its -F refuses the client's bare "application".)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MBTQ_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" upload_tool bureau-sim >/dev/null
tool=$build/bench/upload_tool
work=$(mktemp -d /tmp/upload-compare.XXXXXX)
trap 'kill $sim_pid 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/sim"
head -c 10000000 /dev/urandom >"$work/save.xlsx"
"$build/tools/bureau-sim/bureau-sim" --port 0 --data "$work/sim" --plain-http --any-password \
  >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [[ -s $work/sim.out ]] && break; sleep 0.1; done
url=$(head -1 "$work/sim.out")
# The bytes are no workbook: the comparison is about the transfer.
curl -sS -H 'Content-Type: application/json' -d '{"validate":false}' "$url/__sim/config" >/dev/null
# A logged-in session: the login, then the ticket.
ticket=$(curl -sS -c "$work/jar" \
  "$url/zjgfdzswj/LoginController/loginClientPwd.do?userName=91330106MA27XK3L5D&password=x&service=$url/zjgfdzswj/nsrxx/queryDsxx.do" |
  sed -n 's/.*"resultObj":"\([^"]*\)".*/\1/p')
curl -sS -b "$work/jar" "$ticket" >/dev/null
cookie="JSESSIONID=$(awk '$6 == "JSESSIONID" {print $7}' "$work/jar")"
target="$url/zjgfzjdzswjsbweb/FileUploadCwbb?type=sbwjdr&sbxmdm=sb_dkdj&sbbddm=&pzxh=10013301000000000108"

ms() {  # wall time in ms of "$@"
  local start end
  start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours=() peer=()
for _ in 1 2 3 4 5 6 7; do
  ours+=("$(ms "$tool" "$target" "$work/save.xlsx" "$cookie")")
  peer+=("$(ms curl -sS -f -H "Cookie: $cookie" -F "file=@$work/save.xlsx" "$target")")
done
o=$(printf '%s\n' "${ours[@]}" | median)
p=$(printf '%s\n' "${peer[@]}" | median)
stored=$(curl -sS "$url/__sim/uploads" | grep -o '"size":10000000' | wc -l)
((stored == 14)) || { echo "only $stored of 14 uploads stored whole"; exit 1; }
echo "upload 10 MB: client ${o} ms, curl -F ${p} ms, time ratio $(echo "scale=2; $o / $p" | bc) (goal <= 1.3)"
