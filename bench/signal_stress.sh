#!/usr/bin/env bash
# Sends each signal that ends a run at random moments of a join of the reads and checks that the earlier
# result is left byte for byte and that no temporary stays beside it. Not part of CI: it takes minutes.
#
#   bench/signal_stress.sh [BUILD_DIR]      (default: build)
#
# Environment: DATA (the real databases, default ../shared/data beside the repository), TIMES (moments per
# signal, default 30), THREADS (default 8), SEED (of the moments, default 1).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
data=${DATA:-$repo/../shared/data}
times=${TIMES:-30}
threads=${THREADS:-8}
join=$build/join/join
reads=$data/reads-srr059298-100k.csv
[ -x "$join" ] || { echo "no join binary in $build" >&2; exit 1; }
[ -r "$reads" ] || { echo "no reads in $data (set DATA)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
RANDOM=${SEED:-1}

# How long a whole run takes, in milliseconds: the moments are drawn from it.
start=$(date +%s%N)
"$join" -t "$threads" -i dna -o "$work/full.out" "$reads" 2 >/dev/null
span=$((($(date +%s%N) - start) / 1000000))
echo "a whole run takes $span ms; $times moments per signal"

# ended: by the signal; kept: the earlier result byte for byte, or the whole new one; no temp: nothing left
# beside it; failed: runs that finished first, but not with the whole result.
printf '%-10s %6s %6s %8s %6s\n' signal ended kept 'no temp' failed
failures=0
for signal in INT TERM HUP QUIT PIPE ALRM XCPU VTALRM PROF USR1 USR2; do
    ended=0 kept=0 clean=0 failed=0
    for ((i = 0; i < times; i++)); do
        echo "earlier result $signal $i" >"$work/out"
        cp "$work/out" "$work/expected"
        moment=$((RANDOM % (span + 1)))
        # A background job starts with SIGINT and SIGQUIT ignored; the run gets them as from a terminal.
        (ulimit -c 0; exec env --default-signal "$join" -t "$threads" -i dna -o "$work/out" "$reads" 2 >/dev/null 2>&1) &
        pid=$!
        sleep "$(awk -v m="$moment" 'BEGIN { printf "%.3f", m / 1000 }')"
        kill -s "$signal" "$pid" 2>/dev/null || true
        status=0
        wait "$pid" 2>/dev/null || status=$?
        if [ "$status" -gt 128 ]; then
            ended=$((ended + 1))
            # Ended after its result was renamed into place, the run leaves the whole new result.
            if cmp -s "$work/out" "$work/expected" || cmp -s <(sort "$work/out") <(sort "$work/full.out"); then
                kept=$((kept + 1))
            fi
        elif [ "$status" -ne 0 ] || ! cmp -s <(sort "$work/out") <(sort "$work/full.out"); then
            failed=$((failed + 1)) # finished before the signal, but not with the whole result
        else
            kept=$((kept + 1)) # finished first: the new result is whole
        fi
        [ -z "$(find "$work" -name '.out.*')" ] && clean=$((clean + 1))
        rm -f "$work"/.out.*
    done
    printf '%-10s %6s %6s %8s %6s\n' "$signal" "$ended/$times" "$kept/$times" "$clean/$times" "$failed"
    [ "$kept" = "$times" ] && [ "$clean" = "$times" ] && [ "$failed" = 0 ] || failures=$((failures + 1))
done
[ "$failures" = 0 ] && echo "every run left the earlier result or the whole new one, and no temporary" ||
    { echo "$failures signals left a damaged result or a temporary" >&2; exit 1; }
