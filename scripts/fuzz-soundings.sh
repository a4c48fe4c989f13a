#!/usr/bin/env bash
# Builds the sounding fuzzers with clang and runs each for the given seconds (default 600):
# the type-5 and L-band readers, then the sounding physics on type-5 input.
# Corpus and crash files go to build-fuzz/sounding-corpus, physics-corpus and crashes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTALVIX_FUZZ=ON -DTALVIX_BUILD_BENCHMARKS=OFF -DTALVIX_WERROR=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log"
cmake --build "$build" --target sounding_file_fuzzer sounding_physics_fuzzer -j"$(nproc)"
corpus=$build/sounding-corpus physics=$build/physics-corpus
mkdir -p "$corpus" "$physics" "$build/crashes"
printf 'diamond 5 x\n08 7 21 8 2\n54511 116.47 39.80 31 13\n1000 100 28 20 180 4 850 1500 18 12 200 10 7\n58362 121.45 31.40 5 12\n1000 10 9999 9999 9999 9999 500 5800 -10 -22 250 20\n' \
    > "$corpus/type5"
cp "$corpus/type5" "$physics/type5"
key='L V\nA B 2023 07 01 07 X\na b c\nd e\nS 1 54511 39.8 116.4\n31 1 2 3 4 5\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5\n'
printf "${key}T1 T2 T3 T4\nS 1 25 1000 80 0\n0 0 0 0 180 5\n35 1 1 1 1 1 1 1 1 1 1 1\n" > "$corpus/lband_second"
printf "${key}M1 M2 M3 M4\nM 1 25 1000 80 180\n5 35 0 0 1 1 1 1 1 1 1 1\n" > "$corpus/lband_minute"
printf 'Z 1\n54511 116.4 39.8 31\nT 1 a b 1 2 3 4 5 6\n1 2 3 4 5 6 7 8 9 1\na 2023070107 c d e f g h 1 2 3 4 5 6 7 i j k l m n o p 1 2 3\nZCZC MINUTE\n000100 25 1000 80 180 5 35 0 0\n000200 //// 990 70 185 6 120 0 0\nNNNN\nZCZC SECOND\n1 1 2 3 4 5 6 7 8 9 10 11\nNNNN\n' \
    > "$corpus/zczc"
half=$((seconds / 2))
"$build/bin/sounding_file_fuzzer" "$corpus" -artifact_prefix="$build/crashes/" \
    -max_total_time="$half" -max_len=16384 -close_fd_mask=2 -print_final_stats=1
"$build/bin/sounding_physics_fuzzer" "$physics" -artifact_prefix="$build/crashes/" \
    -max_total_time="$half" -max_len=4096 -timeout=10 -close_fd_mask=3 -print_final_stats=1
