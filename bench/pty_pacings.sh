#!/usr/bin/env bash
# The whole upgrade in both pacings side by side: at the simulator's default restart and at
# --restart-ms 20000, the fast and the design pacing each against its own varnholt-sim, all four
# at once over pseudo-terminals (pty_upgrade.sh), so that the machine's load weighs on all alike.
# Beside each run: the modem's own time, the least any tool could take against that modem (its
# restarts that the tool waits for, the boot loader's and the programmer's start, its answer
# latency on every request). For the fast runs: the waits the fast pacing keeps, and their share
# of its wall time. With PACING_FIGURES=DIR the default restart's figure lines of pty_upgrade.sh
# are left there as fast and design.
# usage: pty_pacings.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The simulator's defaults (sim/modem_config.h), for the modem's own time.
readonly default_restart_ms=8000 downloader_ms=2000 programmer_ms=500 latency_ms=2 gone_after_ms=100

runs=()
for restart in default 20000; do
    for pacing in fast design; do
        run=$restart-$pacing
        mkdir -p "$work/$run"
        options=
        [[ $restart == default ]] || options="--restart-ms $restart"
        (VARNHOLT_PACING=$pacing BENCH_SIM_OPTIONS=$options BENCH_KEEP=$work/$run \
            "$here/pty_upgrade.sh" "$build" >"$work/$run/figures") &
        runs+=("$run:$!")
    done
done
for run in "${runs[@]}"; do
    wait "${run#*:}" || { echo "the $run upgrade failed" >&2; exit 1; }
done

# Seconds of the modem's own time in a run: every restart but the last (which the tool only sees
# begin) held the ports away for the restart time; each went 100 ms after its reset's answer.
modem_seconds() {  # run directory, restart ms
    awk -v restart="$2" -v downloader="$downloader_ms" -v programmer="$programmer_ms" \
        -v latency="$latency_ms" -v gone="$gone_after_ms" '
        /^restarts / { restarts = $2 }
        /^request / { requests++ }
        END {
            ms = (restarts - 1) * restart + restarts * (gone + latency) + downloader + programmer
            printf "%.1f", (ms + requests * latency) / 1000
        }' "$1/report.txt"
}

printf '%-14s %-7s %8s %9s %13s %12s\n' restart pacing "wall s" "modem s" "wall / modem" "NV backup s"
for restart in default 20000; do
    restart_ms=$restart
    [[ $restart == default ]] && restart_ms=$default_restart_ms
    for pacing in fast design; do
        dir=$work/$restart-$pacing
        modem=$(modem_seconds "$dir" "$restart_ms")
        awk -v r="$restart_ms ms" -v p="$pacing" -v m="$modem" '{
            printf "%-14s %-7s %8.1f %9.1f %13.2f %12.2f\n", r, p, $1, m, $1 / m, $2 }' \
            "$dir/figures"
    done
    fast=$(cut -d' ' -f1 "$work/$restart-fast/figures")
    design=$(cut -d' ' -f1 "$work/$restart-design/figures")
    awk -v r="$restart_ms" -v f="$fast" -v d="$design" \
        'BEGIN { printf "restart %s ms: fast / design = %.3f\n", r, f / d }'
done

# The waits that the fast pacing keeps, by the stretch of the fast run that holds them: the
# stretch's measured time, the kept wait's design time within it, and that wait's share of the
# fast run's wall time. The streaming pauses follow the progress steps the run showed.
kept_waits() {  # run directory
    local dir=$1 wall
    wall=$(cut -d' ' -f1 "$dir/figures")
    awk -v wall="$wall" '
        function stamp(text) { return text in at ? at[text] : 0 }
        NR == 1 { start = $1 }
        { line = substr($0, index($0, " ") + 1) }
        line ~ /\[START\]/ && !("START" in at) { at["START"] = $1 }
        match(line, /——.*/) {
            text = substr(line, RSTART + length("——"))
            if (!(text in at)) { at[text] = $1 }
            stage = text
        }
        match(line, /\] [0-9]+%/) {
            value = substr(line, RSTART + 2, RLENGTH - 3) + 0
            # Each step pauses before the value it reports; the first value has no pause.
            if (!((stage, value) in seen)) {
                seen[stage, value] = 1
                if (stage == "Download software..." && value > 37) {
                    amssSteps++
                    if (value % 15 == 0) fifteens++
                }
                if (stage == "Download efs.mbn..." && value > 61) efsSteps++
            }
        }
        function row(name, from, to, keptMs) {
            printf "  %-44s %7.2f s %7.2f s %6.1f %%\n", name, stamp(to) - from, keptMs / 1000,
                100 * keptMs / 1000 / wall
            total += keptMs
        }
        END {
            printf "  %-44s %9s %9s %8s\n", "kept wait (stretch of the run)", "stretch", "kept", "share"
            row("the second before the search probe", start, "START", 1000)
            row("readiness polls 500 ms apart (two not ready)", stamp("switch to DownLoad mode..."),
                "Download armprg.bin...", 1000)
            row("after the EFS erase", stamp("Erase EFS..."), "enter security mode...", 2000)
            row("after the partition table", stamp("Download partition.mbn..."),
                "Download Secondbootloaderheader File...", 500)
            row(sprintf("amss.mbn: %d steps of 50 ms, %d of 2,000 ms", amssSteps, fifteens),
                stamp("Download software..."), "Download efs.mbn...", amssSteps * 50 + fifteens * 2000)
            row(sprintf("efs.mbn: %d steps of 500 ms", efsSteps), stamp("Download efs.mbn..."),
                "Restarting...", efsSteps * 500)
            row("NV restore: offline and online settle", stamp("Restore NV"), "Close down mode ...",
                2000)
            printf "  %-44s %9s %7.2f s %6.1f %%\n", "all kept waits", "", total / 1000,
                100 * total / 1000 / wall
        }' "$dir/tool.log"
}
for restart in default 20000; do
    echo "waits the fast pacing keeps, restart $restart:"
    kept_waits "$work/$restart-fast"
done
if [[ -n ${PACING_FIGURES:-} ]]; then
    cp "$work/default-fast/figures" "$PACING_FIGURES/fast"
    cp "$work/default-design/figures" "$PACING_FIGURES/design"
fi
echo "goal: fast / design <= 0.30 at the simulator's defaults"
