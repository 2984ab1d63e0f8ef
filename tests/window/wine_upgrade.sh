#!/usr/bin/env bash
# A whole upgrade by varnholt.exe under Wine, in real time, against varnholt-sim in another
# process: the simulator's ports become Wine COM ports, its driver entries go into Wine's
# registry each time it publishes them anew, START is pressed by a message, and the run passes
# when the success box appears, varnholt.exe ends with 0 and the simulator reports every image
# equal to its file and its active NV items as they were.
# Usage: wine_upgrade.sh SIM VARNHOLT_EXE OPERATOR_EXE IMAGE_SET_FOLDER WORK_FOLDER
set -euo pipefail
sim=$1 exe=$2 operator=$3 images=$4 work=$5
: "${WINEPREFIX:?set WINEPREFIX (./dev test does)}"
state=$work/state report=$work/report.txt
first=41 last=99  # this test's COM numbers; the serial tests take 100 and up
services=(qcusbser6k qcusbmdm6k)

rm -rf "$work"
mkdir -p "$state/ports"
sim_pid='' importer_pid=''
cleanup() {
    [[ -z $importer_pid ]] || kill "$importer_pid" 2>/dev/null || true
    [[ -z $sim_pid ]] || kill "$sim_pid" 2>/dev/null || true
    for ((n = first; n <= last; n++)); do rm -f "$WINEPREFIX/dosdevices/com$n"; done
}
trap cleanup EXIT

# Each COM number leads to the simulator's link of that number, once it publishes one.
for ((n = first; n <= last; n++)); do
    ln -sfn "$state/ports/com$n" "$WINEPREFIX/dosdevices/com$n"
done
for service in "${services[@]}"; do
    wine reg delete "HKLM\\SYSTEM\\CurrentControlSet\\Services\\$service\\Enum" /f >/dev/null 2>&1 || true
done

"$sim" --state "$state" --images "$images" --diag-port "$first" --at-port $((first + 1)) \
    --renumber --report "$report" >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
    [[ -s $state/registry.reg ]] && break
    sleep 0.1
done
[[ -s $state/registry.reg ]] || { echo "the simulator published no registry file"; exit 1; }

# The driver entries follow every restart of the modem, as its drivers' would.
(
    published=''
    while :; do
        now=$(cksum "$state/registry.reg" 2>/dev/null || true)
        if [[ -n $now && $now != "$published" ]]; then
            wine reg import "$state/registry.reg" >/dev/null 2>&1 && published=$now
        fi
        sleep 0.2
    done
) &
importer_pid=$!

started=$(date +%s%N)
wine "$exe" &
program_pid=$!
# An operator started together with the program has been seen to hang in Wine's start-up; one
# started later that finds no window yet ends with 3 and is started anew.
sleep 3
for _ in $(seq 60); do
    operator_status=0
    wine "$operator" || operator_status=$?
    ((operator_status == 3)) || break
done
# A program that outlives its operator's answer by a minute is stuck: end it, or the test would
# wait for it until the test runner's limit and say nothing.
for _ in $(seq 600); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "varnholt.exe still runs a minute after the operator ended: killed"
    kill -9 "$program_pid" 2>/dev/null || true
fi
program_status=0
wait "$program_pid" || program_status=$?
ended=$(date +%s%N)
kill "$sim_pid"
wait "$sim_pid" || true
sim_pid=''

echo "wall time of the upgrade: $(((ended - started) / 1000000)) ms"
echo "varnholt.exe exit status: $program_status"
verdict=0
((operator_status == 0)) || { echo "no success box"; verdict=1; }
((program_status == 0)) || verdict=1
flashed=$(grep -c '^flashed .* closed matches$' "$report" || true)
echo "images flashed, closed and equal to their files: $flashed of 9"
((flashed == 9)) || { grep '^flashed' "$report" || true; verdict=1; }
if grep -q 'every one holds the same data now' "$work/sim.log"; then
    echo "NV items: every active one holds the data it held before"
else
    grep '^NV items' "$work/sim.log" || echo "the simulator gave no verdict on the NV items"
    verdict=1
fi
if ((verdict)); then
    echo "--- the simulator's log"
    cat "$work/sim.log"
    echo "--- the simulator's report, its last requests"
    grep -v '^request ' "$report" || true
    grep '^request ' "$report" | tail -40 || true
fi
exit "$verdict"
