#!/usr/bin/env bash
# Three simulated units loaded at once (`run terrain --all-units`) against the
# same three loaded one after another (`run terrain --port`), in one run on
# one machine; prints both times and their ratio.
# Usage: bench/fleet_bench.sh BUILD_DIR [TERRAIN_DATA_BYTES]   (default 8 MiB)
# Run it in a /tmp of its own when other simulated units may be registered:
#   unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /tmp && exec bench/fleet_bench.sh build/native'
set -euo pipefail
build="$(realpath "$1")"
bytes="${2:-8388608}"
uploader="$build/src/app/program/htaws-uploader"
work="$(mktemp -d)"
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap finish EXIT
export XDG_STATE_HOME="$work/state"
"$build/tools/demo/htaws-make-demo" --terrain-data-bytes "$bytes" "$work/top" >/dev/null
ports=()
for k in 1 2 3; do
    "$build/sim/program/htaws-unit-sim" --name "Gadget Serial (bench $k)" --unit-number "1234567$k" \
        >"$work/sim$k.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do grep -q "registered as" "$work/sim$k.log" && break; sleep 0.1; done
    ports+=("$(sed -n 's/.* on \(\/dev\/[^ ,]*\).*/\1/p' "$work/sim$k.log" | head -n 1)")
done
seconds() { date +%s.%N; }
start="$(seconds)"
for port in "${ports[@]}"; do
    "$uploader" run terrain --top "$work/top" --port "$port" >/dev/null 2>&1 || { echo "the run on $port failed"; exit 1; }
done
in_a_row="$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { printf "%.1f", b - a }')"
start="$(seconds)"
"$uploader" run terrain --top "$work/top" --all-units >/dev/null 2>&1 || { echo "the run on all units failed"; exit 1; }
at_once="$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { printf "%.1f", b - a }')"
echo "terrain of $bytes data bytes on three units: one after another $in_a_row s, all at once $at_once s," \
    "ratio $(awk -v a="$at_once" -v b="$in_a_row" 'BEGIN { printf "%.2f", a / b }')"
