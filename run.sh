#!/usr/bin/env bash
# Installs what is missing, builds, starts the local bureau stand-in with the demo data, points
# the client at it and starts the client from the program folder; the stand-in stops with it.
# The client's settings file gets the stand-in's address for the run only: it is put back byte
# for byte when the run ends (or, after a run that was killed, when the next one starts).
# MBTQ_SKIP_BUILD=1 uses the build folder as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run.sh: no display; start it as: xvfb-run -a ./run.sh" >&2
  exit 1
fi
if [[ ${MBTQ_SKIP_BUILD:-} != 1 ]]; then
  "$root/scripts/build.sh"
fi
build=${MBTQ_BUILD_DIR:-$root/build}
dist=$build/dist
sim=$build/tools/bureau-sim/bureau-sim
sim_data=$build/bureau-sim-data
mkdir -p "$sim_data"

settings=$dist/tvpz.pz
kept=$dist/tvpz.pz.before-run
if [[ -f $kept ]]; then
  mv -f "$kept" "$settings"
fi
cp -p "$settings" "$kept"
sim_pid=
finish() {
  if [[ -n $sim_pid ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  if [[ -f $kept ]]; then
    mv -f "$kept" "$settings"
  fi
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

"$sim" --port 0 --data "$sim_data" >"$sim_data/sim.out" 2>"$sim_data/sim.err" &
sim_pid=$!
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

# The stand-in's address and the CA it trusts, in the file's own line ends.
set_key() {
  local file=$1 key=$2 value=$3 cr=
  if grep -q $'\r$' "$file"; then
    cr='\r'
  fi
  if grep -q "^$key=" "$file"; then
    sed -i "s|^$key=[^\r]*|$key=$value|" "$file"
  else
    sed -i "/^\[config\]/a $key=$value$cr" "$file"
  fi
}
set_key "$settings" BureauBaseUrl "$base_url"
set_key "$settings" BureauCaFile "$sim_data/ca.pem"

echo "bureau-sim: $base_url (journal: $base_url/__sim/journal)"
echo "Demo enterprises (credit code, password, name):"
"$sim" --list-accounts | while IFS=$'\t' read -r code password name; do
  printf '  %s  %s  %s\n' "$code" "$password" "$name"
done

cd "$dist"
./mbtqMerge
