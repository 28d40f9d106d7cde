#!/usr/bin/env bash
# Installs what is missing, builds, starts the local bureau stand-in with the demo data, points
# the client at it and starts the client from the program folder; the stand-in stops with it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run.sh: no display; start it as: xvfb-run -a ./run.sh" >&2
  exit 1
fi
"$root/scripts/build.sh"
build=${MBTQ_BUILD_DIR:-$root/build}
dist=$build/dist
sim=$build/tools/bureau-sim/bureau-sim
sim_data=$build/bureau-sim-data
mkdir -p "$sim_data"

"$sim" --port 0 --data "$sim_data" >"$sim_data/sim.out" 2>"$sim_data/sim.err" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
base_url=
for _ in $(seq 100); do
  base_url=$(head -n 1 "$sim_data/sim.out" 2>/dev/null || true)
  [[ -n $base_url ]] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $base_url ]]; then
  echo "run.sh: bureau-sim did not start:" >&2
  cat "$sim_data/sim.err" >&2
  exit 1
fi

# The client's settings: the stand-in's address and the CA it trusts.
set_key() {
  local file=$1 key=$2 value=$3
  if grep -q "^$key=" "$file"; then
    sed -i "s|^$key=.*|$key=$value|" "$file"
  else
    sed -i "/^\[config\]/a $key=$value" "$file"
  fi
}
set_key "$dist/tvpz.pz" BureauBaseUrl "$base_url"
set_key "$dist/tvpz.pz" BureauCaFile "$sim_data/ca.pem"

echo "bureau-sim: $base_url (journal: $base_url/__sim/journal)"
echo "Demo enterprises (credit code, password, name):"
"$sim" --list-accounts | while IFS=$'\t' read -r code password name; do
  printf '  %s  %s  %s\n' "$code" "$password" "$name"
done

cd "$dist"
./mbtqMerge
