#!/usr/bin/env bash
# Runs the join's strategies on the real databases and on synthetic ones and prints one table: wall
# time, peak memory and result count per run (whole runs: load, index, join, output).
#
#   bench/join_table.sh [BUILD_DIR]      (default: build; needs -DKAVEL_BUILD_BENCH=ON)
#
# Environment: DATA (the real databases, default ../shared/data beside the repository), WORK (generated
# databases and result files, default a fresh temporary folder), THREADS (the parallel runs' thread count,
# default 8), TIMEOUT (seconds per run, default 900), QUICK=1 (real databases only, no serial runs),
# DICT (a word list, one word a line, default /usr/share/dict/american-english-huge from Debian's
# wamerican-huge; its rows are left out when the file is missing).
#
# Strategies: exact (ERRORS 0), serial (-t 1), parallel (-t THREADS; its note gives the speed-up over the
# serial run), parallel with --huge, and the online join on the first 20,000 entries of each database,
# whose result set is checked against the parallel index join's on the same sample.
# After the table, parallel_ceiling_bench (when built) prints the speed-up THREADS threads can get here.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
data=${DATA:-$repo/../shared/data}
threads=${THREADS:-8}
timeout=${TIMEOUT:-900}
work=${WORK:-$(mktemp -d)}
mkdir -p "$work"

# The tool itself once it is built; until then the bench driver, which takes the same command line.
join=$build/join/join
[ -x "$join" ] || join=$build/bench/join_run
[ -x "$join" ] || { echo "no join binary in $build (configure with -DKAVEL_BUILD_BENCH=ON)" >&2; exit 1; }

# Synthetic databases: clusters of near-copies (up to 2K edits from a random base) among random entries,
# so that every bound finds pairs; barcodes: 9-bp copies of 30,000 random ones, half of them with one
# substitution, so that no entry has the 10 symbols of a DNA q-gram; fixed seeds.
synthesize() { # kind count out
    python3 - "$@" <<'EOF'
import random, sys
kind, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random({'dna': 1, 'geo': 2, 'barcodes': 3}[kind])
if kind == 'barcodes':
    bases = [''.join(rng.choices('ACGT', k=9)) for _ in range(30000)]
    with open(out, 'w') as f:
        for i in range(count):
            b = list(rng.choice(bases))
            if rng.random() < 0.5:
                at = rng.randrange(9)
                b[at] = rng.choice([c for c in 'ACGT' if c != b[at]])
            f.write('b%d,%s\n' % (i, ''.join(b)))
    sys.exit()
if kind == 'dna':
    symbols, lengths, edits = 'ACGT', (100, 100), 8
else:
    symbols, lengths, edits = 'abcdefghijklmnopqrstuvwxyz  ', (8, 24), 4
def mutate(s):
    s = list(s)
    for _ in range(rng.randint(0, edits)):
        at, op = rng.randrange(len(s) + 1), rng.randrange(3)
        if op == 0 and at < len(s): s[at] = rng.choice(symbols)
        elif op == 1: s.insert(at, rng.choice(symbols))
        elif at < len(s): del s[at]
    return ''.join(s)
with open(out, 'w') as f:
    written = 0
    while written < count:
        base = ''.join(rng.choices(symbols, k=rng.randint(*lengths)))
        copies = [base] + [mutate(base) for _ in range(rng.choice((0, 0, 1, 3)))]
        if kind == 'dna':  # reads keep their length
            copies = [(c + base)[:100] for c in copies]
        for c in copies[:count - written]:
            f.write('s%d,%s\n' % (written, c))
            written += 1
EOF
}

sample() { # in out
    head -n 20000 "$1" >"$2"
}

printf '%-14s %9s %2s %-10s %3s %10s %9s %12s  %s\n' database entries K strategy t 'wall s' 'peak MB' results note
row() { # database type K strategy threads extra-args...
    local db=$1 type=$2 k=$3 strategy=$4 t=$5
    shift 5
    local name out log
    name=$(basename "$db" .csv)
    out=$work/$name.$k.$strategy.out
    log=$work/$name.$k.$strategy.log
    local note=
    if ! timeout "$timeout" /usr/bin/time -f '%e %M' -o "$log.time" \
        "$join" -t "$t" -i "$type" -o "$out" "$@" "$db" "$k" >"$log" 2>"$log.err"; then
        note="failed or timed out (see $log.err)"
    fi
    local wall=- peak=- results=-
    if [ -s "$log.time" ] && [ -z "$note" ]; then
        read -r wall peak < <(tail -n 1 "$log.time")
        peak=$((peak / 1024))
        results=$(awk -F'\t+' '/^Results:/ {print $2}' "$log")
    fi
    [ -n "${SPEEDUP_OVER:-}" ] && [ -z "$note" ] && [ "$SPEEDUP_OVER" != - ] &&
        note=$(awk -v s="$SPEEDUP_OVER" -v p="$wall" 'BEGIN { if (p > 0) printf "%.1fx over 1 thread", s / p }')
    [ -n "${STEPS:-}" ] && [ -z "$note" ] &&
        note=$(awk -F'\t+' '/^(Indexing|Preparation|Join) time:/ { sub(/ time:/, "", $1); printf "%s%s %.3f s", sep, tolower($1), $2; sep = ", " }' "$log")
    [ -n "${CHECK_AGAINST:-}" ] && [ -z "$note" ] && {
        if cmp -s <(sort "$out") <(sort "$CHECK_AGAINST"); then note="equal to $CHECK_NAME"; else note="DIFFERS from $CHECK_NAME"; fi
    }
    printf '%-14s %9s %2s %-10s %3s %10s %9s %12s  %s\n' "$name" "$(wc -l <"$db")" "$k" "$strategy" "$t" \
        "$wall" "$peak" "$results" "$note"
    last_out=$out
    last_wall=$wall
}

strategies() { # db type K...
    local db=$1 type=$2
    shift 2
    for k in "$@"; do
        if [ "$k" = 0 ]; then
            row "$db" "$type" "$k" exact "$threads"
            continue
        fi
        local serial=
        [ "${QUICK:-0}" = 1 ] || { row "$db" "$type" "$k" serial 1; serial=$last_wall; }
        SPEEDUP_OVER=$serial row "$db" "$type" "$k" parallel "$threads"
        [ "${QUICK:-0}" = 1 ] || row "$db" "$type" "$k" huge "$threads" -g
    done
}

# The online join on a sample, checked against the index join on the same sample.
online() { # db type K...
    local db=$1 type=$2 small
    shift 2
    small=$work/$(basename "$db" .csv)-20k.csv
    sample "$db" "$small"
    for k in "$@"; do
        if [ "$k" = 0 ]; then row "$small" "$type" "$k" exact "$threads"; else row "$small" "$type" "$k" parallel "$threads"; fi
        CHECK_AGAINST=$last_out CHECK_NAME=index row "$small" "$type" "$k" online "$threads" -l
    done
}

reads=$data/reads-srr059298-100k.csv
cities=$data/cities-171k.csv
[ -r "$reads" ] && [ -r "$cities" ] || { echo "no databases in $data (set DATA)" >&2; exit 1; }
strategies "$reads" dna 0 2 4 8
strategies "$cities" geo 0 1 2 3
dict=${DICT:-/usr/share/dict/american-english-huge}
if [ -r "$dict" ]; then
    awk '{ printf "w%d,%s\n", NR - 1, $0 }' "$dict" >"$work/dictionary.csv"
    strategies "$work/dictionary.csv" geo 1 2
fi
if [ "${QUICK:-0}" != 1 ]; then
    synthesize dna 1000000 "$work/synthetic-dna-1m.csv"
    synthesize geo 1000000 "$work/synthetic-bytes-1m.csv"
    strategies "$work/synthetic-dna-1m.csv" dna 4
    strategies "$work/synthetic-bytes-1m.csv" geo 2
fi
# No entry of q symbols: the index is the full suffix array of the bounded-memory construction; with one
# 10-bp barcode more, the q-gram index. The notes give the steps' times.
synthesize barcodes 300000 "$work/barcodes-300k.csv"
{ cat "$work/barcodes-300k.csv"; echo "b300000,ACGTACGTAC"; } >"$work/barcodes-300k-one-long.csv"
STEPS=1 row "$work/barcodes-300k.csv" dna 1 parallel "$threads"
STEPS=1 row "$work/barcodes-300k-one-long.csv" dna 1 parallel "$threads"
online "$reads" dna 0 2 4 8
online "$cities" geo 0 1 2 3
if [ "${QUICK:-0}" != 1 ]; then
    online "$work/synthetic-dna-1m.csv" dna 4
    online "$work/synthetic-bytes-1m.csv" geo 2
fi
ceiling=$build/bench/parallel_ceiling_bench
if [ -x "$ceiling" ]; then
    "$ceiling" "$threads" || echo "parallel_ceiling_bench failed" >&2
fi
echo "result files and logs: $work"
