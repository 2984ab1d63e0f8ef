#!/usr/bin/env bash
# One line against eight lines upgraded at once over pseudo-terminals in real time, in one run:
# varnholt-sim --modems N with varnholt --lines N, for N = 1 and 8.
# usage: eight_lines.sh BUILD_DIR
# Prints both wall times, their ratio and the tool's CPU time per line as a share of one core.
set -euo pipefail
here=$(dirname "$0")
one=$(BENCH_LINES=1 "$here/pty_upgrade.sh" "$1")
eight=$(BENCH_LINES=8 "$here/pty_upgrade.sh" "$1")
printf '%-8s %7s %12s %14s\n' lines "wall s" "tool CPU s" "CPU % per line"
for run in "1:$one" "8:$eight"; do
    echo "${run#*:}" | awk -v n="${run%%:*}" '{
        printf "%-8s %7.1f %12.2f %14.3f\n", n, $1, $6, 100 * $6 / $1 / n }'
done
awk -v a="${one%% *}" -v b="${eight%% *}" 'BEGIN { printf "eight / one: %.3f\n", b / a }'
echo "goals: eight / one <= 1.02; CPU <= 1 % of a core per line"
