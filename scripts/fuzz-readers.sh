#!/usr/bin/env bash
# Builds the reader fuzzers with clang and runs each for the given seconds (default 600), at most
# TALVIX_FUZZ_JOBS (default 3) at once: MICAPS station and chart files, GRIB edition 1, AWX/GPF/
# radar mosaics, HDF5/HDF4, SYNOP and wind-profiler text. Give target names after the seconds to
# run only those. Corpora go to build-fuzz/<target>-corpus, crash inputs to
# build-fuzz/reader-crashes/, logs to build-fuzz/<target>.log. TALVIX_FUZZ_FLAGS adds libFuzzer
# flags (e.g. "-fork=1 -ignore_crashes=1" to go on past crashes inside the HDF libraries).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
shift || true
targets=${*:-micaps_station_fuzzer grib1_fuzzer satellite_radar_fuzzer hdf_fuzzer observation_text_fuzzer}
jobs=${TALVIX_FUZZ_JOBS:-3}
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTALVIX_FUZZ=ON -DTALVIX_BUILD_BENCHMARKS=OFF -DTALVIX_WERROR=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log"
# shellcheck disable=SC2086
cmake --build "$build" --target $targets fuzz_seeds -j"$(nproc)"
crashes=$build/reader-crashes
mkdir -p "$crashes"
# The HDF4 library keeps the records of a file whose opening fails inside SDstart, and the
# HDF5 library those of a file it gives up on; those allocations are theirs and are not reported.
printf 'leak:libdfalt.so\nleak:libmfhdfalt.so\nleak:libhdf5\n' > "$build/lsan.supp"
export LSAN_OPTIONS=suppressions=$build/lsan.supp

# Seeds: the shared MICAPS samples where present, and small files written here.
seed_micaps() {
    local c=$1 fixtures=$root/../shared/fixtures/micaps
    for f in "$fixtures"/type1/* "$fixtures"/type2/* "$fixtures"/type3/* "$fixtures"/type8/* \
             "$fixtures"/type14/* "$fixtures"/type17/*; do
        [ -f "$f" ] && cp -n "$f" "$c/$(basename "$(dirname "$f")")_$(basename "$f")" || true
    done
    printf 'diamond 7 track\nRAMMASUN 1409 9 2\n2014 7 18 8 0 110.5 19.5 935 60 300 100 1 2\n2014 7 18 14 6 109.5 20.5 950 50 250 80 3 4\n' \
        > "$c/type7"
    printf 'diamond 10 3\n/data/a *.000 1\nC:\\data\\b NoSuffix 2\n/data/c/ .024 3\n' > "$c/type10"
    printf 'diamond 1 surface\n08 7 21 8 1\n54511 116.47 39.80 31 1 8 240 5 1012 15 2 5 10 1 3 8 3 0 12 3 -4 15 20 -1 1\n' \
        > "$c/type1"
    printf 'diamond 14 chart\n2014 07 18 08 0\nLINES: 1\n3 2\n110.0 30.0 0 112.0 32.0 0\n588 1\n115.0 35.0 0\nLINES_SYMBOL: 1\n2 3 2\n100 20 0 105 25 0\nNoLabel 0\nSYMBOLS: 1\n60 110 30 0 1\nCLOSED_CONTOURS: 1\n3 3\n110 30 0 111 31 0 110 30 0\n1 1\n110 30 0\nSTATION_SITUATION\nWEATHER_REGION: 0\nFILLAREA: 0\nNOTES_SYMBOL: 0\n' \
        > "$c/type14"
}

seed_grib1() {
    local c=$1 s=/usr/share/eccodes/samples
    command -v grib_filter > /dev/null || return 0
    cat > "$build/grib1_seed.filter" << 'FILTER'
set Ni = 4; set Nj = 3;
set latitudeOfFirstGridPointInDegrees = 40; set latitudeOfLastGridPointInDegrees = 38;
set longitudeOfFirstGridPointInDegrees = 110; set longitudeOfLastGridPointInDegrees = 113;
set iDirectionIncrementInDegrees = 1; set jDirectionIncrementInDegrees = 1;
set bitsPerValue = 12;
set values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5};
write;
set missingValue = 9999; set bitmapPresent = 1;
set values = {1, 9999, 3, 4, 5, 6, 9999, 8, 9, 10, 11, 12};
write;
FILTER
    grib_filter -o "$c/grib1_latlon" "$build/grib1_seed.filter" "$s/GRIB1.tmpl" 2> /dev/null || true
    grib_filter -o "$c/grib1_latlon_pl" "$build/grib1_seed.filter" "$s/regular_ll_pl_grib1.tmpl" 2> /dev/null || true
    for f in polar_stereographic_sfc_grib1 reduced_gg_pl_32_grib1; do
        [ -f "$s/$f.tmpl" ] && cp -n "$s/$f.tmpl" "$c/$f" || true
    done
    local examples=/usr/share/doc/python-grib-doc/examples
    for f in regular_latlon_surface.grib1 spherical_pressure_level.grib1; do
        [ -f "$examples/$f" ] && cp -n "$examples/$f" "$c/" || true
    done
}

seed_binary() {
    local c=$1 all=$build/binary-seeds
    mkdir -p "$all"
    "$build/bin/fuzz_seeds" "$all"
    case $2 in
        satellite) cp -n "$all"/awx_* "$all"/gpf "$all"/radar_* "$c/" ;;
        hdf) cp -n "$all"/hdf5_* "$all"/hdf4_* "$c/" ;;
    esac
}

seed_observations() {
    local c=$1
    printf '001\nSMCI01 BABJ 051200 CCA\nAAXX 05121\n54511 32965 72405 10123 21045 40123 52015 60012 71022 83830=\n33333 11/65 82415\n11123 29045 4//// 5601/ 6///0 333 10000=\n\n002\nSNCI01 BABJ 051200\nBBXX\nSHIP 05121 99300 71200 41598 72405 10123 20045 40123=\n\n003\nZZYY 53520 05011 1200/ 730100 111230 6112/ 11123 40123=\n' \
        > "$c/synop"
    printf 'WNDROBS 01.20\r\n54511 116.47 39.80 31.3 LC 20140801120000\r\nROBS\r\n00150 123.5 004.2 -00.30 100 080 1.25E-14\r\n00270 000.0 ///// 000.00 100 /// -\r\nNNNN\r\n' \
        > "$c/windprofiler"
    printf 'heading\n   BEIJING                      54511  39 56N  116 17E   55\n' > "$c/stations"
}

run_one() {
    local t=$1 c=$build/$1-corpus
    mkdir -p "$c"
    case $t in
        micaps_station_fuzzer) seed_micaps "$c" ;;
        grib1_fuzzer) seed_grib1 "$c" ;;
        satellite_radar_fuzzer) seed_binary "$c" satellite ;;
        hdf_fuzzer) seed_binary "$c" hdf ;;
        observation_text_fuzzer) seed_observations "$c" ;;
    esac
    # The HDF libraries meet absurd sizes with malloc, and handle its failure: let it fail.
    # The HDF4 library leaks on each file it fails to open: checking every such input for leaks
    # would slow the run a hundredfold.
    # Crashes inside the libraries themselves (SDstart, H5Dread) would stop the run at the first
    # one: the HDF target runs in a child process and goes on past them (each is still saved).
    local asan=${ASAN_OPTIONS:-} leaks=1 extra=""
    if [ "$t" = hdf_fuzzer ]; then
        asan=allocator_may_return_null=1${asan:+:$asan}
        leaks=0
        extra="-fork=1 -ignore_crashes=1"
    fi
    ASAN_OPTIONS=$asan "$build/bin/$t" "$c" -detect_leaks=$leaks -artifact_prefix="$crashes/$t-" -max_total_time="$seconds" -max_len=65536 \
        -timeout=20 -rss_limit_mb=3072 -close_fd_mask=3 -print_final_stats=1 $extra ${TALVIX_FUZZ_FLAGS:-} \
        > "$build/$t.log" 2>&1
}

status=0
running=0
for t in $targets; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
for t in $targets; do
    echo "== $t"
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|ERROR|SUMMARY|Done [0-9]+ runs' "$build/$t.log" || true
done
exit $status
