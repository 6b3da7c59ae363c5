#!/usr/bin/env bash
# The entry-count limit of the default index at its boundary, through the built tool: 16,777,215 entries
# are joined, 16,777,216 need --huge, and with both limits broken only the --huge message appears. Too
# large for the test run (databases of 16 million entries, about 1 GB of memory for the join), so CI runs
# this script after the tests of its release build. Prints each case and ends with status 1 when one fails.
# Usage: bench/limits.sh [build directory, default build]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
join=$build/join/join
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Entry i is named i and spells i in 12 base-4 digits over ACGT, the lowest first: 4^12 = 2^24 distinct
# entries, written as the lower 6 digits times the upper 6.
awk 'BEGIN {
    for (v = 0; v < 4096; ++v) {
        digits[v] = ""
        rest = v
        for (k = 0; k < 6; ++k) {
            digits[v] = digits[v] substr("ACGT", rest % 4 + 1, 1)
            rest = int(rest / 4)
        }
    }
    for (high = 0; high < 4096; ++high)
        for (low = 0; low < 4096; ++low)
            print high * 4096 + low "," digits[low] digits[high]
}' >entries.csv
long="long,$(printf 'A%.0s' {1..256})"

failed=0
check() { # entries, "long" or "", expected status, expected standard error
    head -n "$1" entries.csv >db.csv
    if [ -n "$2" ]; then
        echo "$long" >>db.csv
    fi
    status=0
    "$join" -i dna -o out.txt db.csv 0 >/dev/null 2>err.txt || status=$?
    if [ "$status" -eq "$3" ] && [ "$(cat err.txt)" = "$4" ]; then
        echo "ok: $1 entries${2:+ and a long one}"
    else
        echo "FAILED: $1 entries${2:+ and a long one}: status $status, expected $3; standard error:"
        cat err.txt
        failed=1
    fi
}
huge="Please specify the option '--huge'"
check $(((1 << 24) - 1)) "" 0 ""
check $((1 << 24)) "" 1 "$huge"
check $(((1 << 24) - 2)) long 1 \
    "$(printf 'Database strings are too long\ndb.csv:16777215: an entry of 256 symbols; the index holds at most 255')"
check $(((1 << 24) - 1)) long 1 "$huge"
exit $failed
