#!/usr/bin/env bash
# Runs the join beside a controlled load: N busy loops that the script starts before a row's runs and
# ends after them (each also bounded in time, so none outlives an interrupted script). Prints, per load and
# database, min/median/max wall seconds of one thread, of THREADS threads, and of THREADS threads with
# OMP_WAIT_POLICY=passive, the ratios of the medians to one thread's, and the slowest run over its column's
# median.
#
#   bench/busy_machine.sh [BUILD_DIR]      (default: build)
#
# Environment: DATA (the real databases, default ../shared/data beside the repository), WORK (generated
# databases and result files, default a fresh temporary folder), THREADS (default 8), RUNS (runs a cell,
# default 5, interleaved across the columns), LOADS (busy-loop counts, default "0 nproc 3*nproc"),
# TIMEOUT (seconds a run, default 300), QUICK=1 (the small databases only).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
data=${DATA:-$repo/../shared/data}
threads=${THREADS:-8}
runs=${RUNS:-5}
cores=$(nproc)
loads=${LOADS:-"0 $cores $((3 * cores))"}
timeout=${TIMEOUT:-300}
work=${WORK:-$(mktemp -d)}
mkdir -p "$work"

join=$build/join/join
[ -x "$join" ] || { echo "no join binary in $build" >&2; exit 1; }
reads=$data/reads-srr059298-100k.csv
cities=$data/cities-171k.csv
[ -r "$reads" ] && [ -r "$cities" ] || { echo "no databases in $data (set DATA)" >&2; exit 1; }

# 60 random 100-bp reads (fixed seed) and the first 3,000 place names: runs a tenth of a second long,
# where starting threads costs as much as the work.
python3 - "$work/random-dna-60.csv" <<'EOF'
import random, sys
rng = random.Random(60)
with open(sys.argv[1], 'w') as f:
    for i in range(60):
        f.write('r%d,%s\n' % (i, ''.join(rng.choices('ACGT', k=100))))
EOF
head -n 3000 "$cities" >"$work/cities-3k.csv"

loop_pids=()
stop_load() {
    [ ${#loop_pids[@]} -eq 0 ] || kill "${loop_pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    loop_pids=()
}
trap stop_load EXIT
start_load() { # count seconds
    local i
    for ((i = 0; i < $1; i++)); do
        timeout "$2" awk 'BEGIN { while (1) {} }' &
        loop_pids+=($!)
    done
}

# Wall seconds of one run, or "timeout"/"failed".
run() { # db type K threads [env...]
    local db=$1 type=$2 k=$3 t=$4 start end
    shift 4
    start=$(date +%s%N)
    if env "$@" timeout "$timeout" "$join" -t "$t" -i "$type" -o "$work/result.out" "$db" "$k" >/dev/null 2>"$work/run.err"; then
        end=$(date +%s%N)
        awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) / 1e9 }'
    elif [ $? -eq 124 ]; then
        echo timeout
    else
        echo failed
    fi
}

# "min/median/max" of the numbers given, and the median alone.
stats() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%s/%.3f/%s %.3f\n", v[1], m, v[NR], m }'
}

printf '%-5s %-14s %2s  %-23s %-23s %-23s %6s %6s %6s\n' load database K "-t 1 min/med/max" \
    "-t $threads" "-t $threads passive" "t/1" "pas/1" "worst"
row() { # load db type K
    local load=$1 db=$2 type=$3 k=$4 r
    local one=() many=() passive=()
    for ((r = 0; r < runs; r++)); do
        one+=("$(run "$db" "$type" "$k" 1)")
        many+=("$(run "$db" "$type" "$k" "$threads")")
        passive+=("$(run "$db" "$type" "$k" "$threads" OMP_WAIT_POLICY=passive)")
    done
    if printf '%s\n' "${one[@]}" "${many[@]}" "${passive[@]}" | grep -qv '^[0-9.]*$'; then
        printf '%-5s %-14s %2s  runs failed or timed out: %s | %s | %s\n' "$load" "$(basename "$db" .csv)" "$k" \
            "${one[*]}" "${many[*]}" "${passive[*]}"
        return
    fi
    local s1 s8 sp m1 m8 mp
    read -r s1 m1 < <(stats "${one[@]}")
    read -r s8 m8 < <(stats "${many[@]}")
    read -r sp mp < <(stats "${passive[@]}")
    # The slowest run over the median of its own column.
    local worst
    worst=$(printf '%s\n' "${one[@]/%/ $m1}" "${many[@]/%/ $m8}" "${passive[@]/%/ $mp}" |
        awk '{ r = $1 / $2; if (r > w) w = r } END { printf "%.2f", w }')
    printf '%-5s %-14s %2s  %-23s %-23s %-23s %6.2f %6.2f %6s\n' "$load" "$(basename "$db" .csv)" "$k" \
        "$s1" "$s8" "$sp" "$(awk -v a="$m8" -v b="$m1" 'BEGIN { print a / b }')" \
        "$(awk -v a="$mp" -v b="$m1" 'BEGIN { print a / b }')" "$worst"
}

for load in $loads; do
    start_load "$load" $((timeout * runs * 3 * 5))
    row "$load" "$work/random-dna-60.csv" dna 5
    row "$load" "$work/cities-3k.csv" geo 1
    row "$load" "$work/cities-3k.csv" geo 2
    if [ "${QUICK:-0}" != 1 ]; then
        row "$load" "$cities" geo 1
        row "$load" "$reads" dna 2
    fi
    stop_load
done
echo "uptime after: $(uptime)"
