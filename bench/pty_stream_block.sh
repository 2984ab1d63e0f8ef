#!/usr/bin/env bash
# Stream blocks written over a pseudo-terminal to varnholt-sim started in its flash programmer;
# the environment (VARNHOLT_PACING, VARNHOLT_QUIET_GAP_MS) reaches the writer.
# usage: pty_stream_block.sh BUILD_DIR [BLOCKS] [simulator options...]
# Prints "stream_block_ms <milliseconds per block>".
set -euo pipefail
build=$(cd "$1" && pwd)
blocks=${2:-2000}
shift $(($# < 2 ? $# : 2))
work=$(mktemp -d)
sim=
trap '[[ -n $sim ]] && { kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; }; rm -rf "$work"' EXIT
"$build/sim/varnholt-sim" --state "$work" --start-in programmer "$@" >"$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 200); do
    [[ -e $work/ports/com5 ]] && break
    sleep 0.05
done
"$build/bench/bench_pty_stream_block" "$work" 5 "$blocks"
