#!/usr/bin/env bash
# The entry-count limit of the default index at its boundary: 16,777,215 entries are joined, 16,777,216
# need --huge, and with both limits broken only that message appears. Too slow for the test run (it
# writes and joins databases of 16 million entries), so it is a disabled test that this script runs.
# Usage: bench/limits.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
"$build/tests/join_tests" --gtest_also_run_disabled_tests --gtest_filter='ExactJoin.DISABLED_EntryCountLimit'
