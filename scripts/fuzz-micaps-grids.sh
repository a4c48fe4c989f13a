#!/usr/bin/env bash
# Builds the MICAPS grid reader (and contouring) fuzzer with clang and runs it for the given seconds (default 600).
# Corpus and crash files go to build-fuzz/corpus and build-fuzz/crashes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTALVIX_FUZZ=ON -DTALVIX_BUILD_BENCHMARKS=OFF -DTALVIX_WERROR=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log"
cmake --build "$build" --target micaps_grid_fuzzer -j"$(nproc)"
mkdir -p "$build/corpus" "$build/crashes"
seeds=$root/../shared/fixtures/micaps
for f in "$seeds"/type4/* "$seeds"/type11/*; do
    [ -f "$f" ] && cp -n "$f" "$build/corpus/" || true
done
printf 'diamond 13 c 15 3 12 8 3 2 70 10 1 0.5 1 abc  140 60\n123456' > "$build/corpus/type13"
printf 'diamond 111 w\n1 2 3\n17 4 10 20 0 850 2.5 -2.5 100 102.5 60 57.5 2 2\n1 2 3 4\nS\n5 6 7 8' \
    > "$build/corpus/type111"
"$build/bin/micaps_grid_fuzzer" "$build/corpus" -artifact_prefix="$build/crashes/" \
    -max_total_time="$seconds" -max_len=65536 -close_fd_mask=2 -print_final_stats=1
