#!/usr/bin/env bash
# One whole upgrade of a simulated modem over pseudo-terminals, as a user runs it: varnholt-sim in
# one process, `varnholt --terminal --yes --verbose` (the transcript holds the status texts timed
# below) in another; the environment reaches the tool. With
# BENCH_LINES=N, N modems upgraded at once by `varnholt --lines N`; BENCH_SIM_OPTIONS are more
# options of varnholt-sim (such as --restart-ms 20000); with BENCH_KEEP=DIR the tool's output, each
# line with the time it was seen, and the simulator's report are kept there as tool.log and
# report.txt.
# usage: pty_upgrade.sh BUILD_DIR [tool options...]
# Prints "wall_s nv_backup_s amss_s amss_blocks peak_rss_kb cpu_s" (the NV backup and the modem
# software image measured between the status texts that open and close them, on the first line
# to reach them; cpu_s the tool's user and system time).
set -euo pipefail
build=$(cd "$1" && pwd)
shift
lines=${BENCH_LINES:-1}
work=$(mktemp -d)
sim=
trap '[[ -n $sim ]] && { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; }; rm -rf "$work"' EXIT
mkdir -p "$work/state" "$work/data" "$work/run"
# shellcheck disable=SC2086 # BENCH_SIM_OPTIONS are words of their own
"$build/sim/varnholt-sim" --state "$work/state" --images "$build/tools/image_set" --renumber \
    --modems "$lines" --report "$work/report.txt" ${BENCH_SIM_OPTIONS:-} >"$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 200); do
    [[ -f $work/state/registry.reg ]] && break
    sleep 0.05
done
# Every output line with the time it was seen.
stamp() {
    while IFS= read -r line; do
        printf '%s %s\n' "$EPOCHREALTIME" "$line"
    done
}
start=$EPOCHREALTIME
status=0
(cd "$work/run" && VARNHOLT_STATE_DIR="$work/state" XDG_DATA_HOME="$work/data" \
    /usr/bin/time -f "peak_rss_kb %M %U %S" -o "$work/rss" "$build/src/frontend/varnholt" \
    --terminal --yes --verbose --lines "$lines" "$@" 2>&1) | stamp >"$work/tool.log" || status=$?
end=$EPOCHREALTIME
if ((status)) || (($(grep -c "Uppdateringen tog" "$work/tool.log") < lines)); then
    echo "the upgrade failed; the end of its output:" >&2
    tail -20 "$work/tool.log" >&2
    exit 1
fi
if [[ -n ${BENCH_KEEP:-} ]]; then
    kill "$sim"
    wait "$sim" || true
    sim=
    cp "$work/tool.log" "$work/report.txt" "$BENCH_KEEP/"
fi
at() { grep -m1 -F "$1" "$work/tool.log" | cut -d' ' -f1; }
amss_bytes=$(stat -c %s "$build/tools/image_set/amss.mbn")
awk -v s="$start" -v e="$end" -v n0="$(at 'create NV directory success!')" \
    -v n1="$(at 'NV backup success!')" -v a0="$(at 'Download software...')" \
    -v a1="$(at 'Download efs.mbn...')" -v bytes="$amss_bytes" -v rss="$(cut -d' ' -f2 "$work/rss")" \
    -v cpu="$(awk '{ print $3 + $4 }' "$work/rss")" \
    'BEGIN { printf "%.2f %.2f %.3f %d %d %.2f\n", e - s, n1 - n0, a1 - a0, int((bytes + 1023) / 1024), rss, cpu }'
