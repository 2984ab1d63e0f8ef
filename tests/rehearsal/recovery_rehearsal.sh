#!/usr/bin/env bash
# A way a modem gets stuck, and the way back, with the programs as a user runs them: varnholt-sim
# on pseudo-terminals, varnholt in the terminal. The verdict: a backup taken after the recovery
# holds the same items as the modem's backup from before (varnholt nv diff).
# Usage: recovery_rehearsal.sh restore|killed|dload|programmer VARNHOLT VARNHOLT_SIM IMAGES WORK
set -euo pipefail
scenario=$1 varnholt=$2 sim=$3 images=$4 work=$5
rm -rf "$work" && mkdir -p "$work/state" "$work/data"
cd "$work"  # the ActionLog files go to state/Logs/
export VARNHOLT_STATE_DIR=$work/state XDG_DATA_HOME=$work/data
backup=$work/data/varnholt/Channel1.nvm
sim_pid=

start_sim() {  # extra options of varnholt-sim...
    "$sim" --state "$work/state" --images "$images" --renumber --restart-ms 2000 \
        --report "$work/report.txt" "$@" >>"$work/sim.log" 2>&1 &
    sim_pid=$!
    for _ in $(seq 100); do
        [[ -f $work/state/registry.reg ]] && return
        sleep 0.1
    done
    echo "varnholt-sim did not publish its modem" >&2
    exit 1
}
stop_sim() {
    kill "$sim_pid"
    wait "$sim_pid" || true
}
trap '[[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null || true' EXIT

run() {  # log name, success|failure, varnholt options...
    local log=$work/$1.log expected=$2 code=0
    shift 2
    timeout 600 "$varnholt" --terminal --yes --verbose "$@" >"$log" 2>&1 </dev/null || code=$?
    local ended=failure
    ((code == 0)) && ended=success
    if [[ $ended != "$expected" ]]; then
        echo "varnholt $* ended with $code, not $expected; its output:" >&2
        tail -c 2000 "$log" >&2
        exit 1
    fi
}

# Ends the upgrade running in the background once it has logged the text.
kill_upgrade_at() {  # text, upgrade's pid, its log
    for _ in $(seq 3000); do
        if grep -q "$1" "$3"; then
            kill -KILL "$2"
            wait "$2" || true
            return
        fi
        sleep 0.1
    done
    echo "the upgrade never logged $1" >&2
    exit 1
}

case $scenario in
    restore)
        # Every write of item 90 refused through the upgrade's three restores: the modem runs the
        # new firmware without its NV items.
        start_sim --fault "nvwrite#90@1+12=nvstatus:4"
        run upgrade failure
        grep -q "Restore NV fail!" "$work/upgrade.log"
        cp "$backup" "$work/before.nvm"
        run restore success --operation restore --restore-mode rf-imei
        ;;
    killed)
        start_sim
        "$varnholt" --terminal --yes --verbose >"$work/upgrade.log" 2>&1 </dev/null &
        kill_upgrade_at "Download software" $! "$work/upgrade.log"
        cp "$backup" "$work/before.nvm"
        run repair success --operation repair
        ;;
    dload | programmer)
        start_sim
        run first-backup success --operation backup
        cp "$backup" "$work/before.nvm"
        stop_sim
        # The same modem again, as an upgrade cut off half-way left it.
        start_sim --start-in "$scenario"
        run repair success --operation repair
        ;;
    *)
        echo "no such scenario: $scenario" >&2
        exit 2
        ;;
esac
run after-backup success --operation backup
stop_sim
# Every image of the set flashed whole and equal to its file.
for file in partition.mbn qcsblhd_cfgdata.mbn qcsbl.mbn oemsblhd.mbn oemsbl.mbn amsshd.mbn \
    amss.mbn efs.mbn; do
    grep -q "^flashed $file [0-9]* closed matches$" "$work/report.txt" ||
        { echo "$file was not flashed as its file" >&2; exit 1; }
done
"$varnholt" nv diff "$work/before.nvm" "$backup"
"$varnholt" nv show --json "$backup" >"$work/backup.json"
