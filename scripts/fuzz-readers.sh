#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given seconds (default 600), at most
# TALVIX_FUZZ_JOBS (default 3) at once: the readers (MICAPS stations, charts and grids, GRIB
# editions 1 and 2, GrADS, rainbow, AWX/GPF/radar mosaics, HDF5/HDF4, SYNOP and wind-profiler
# text, soundings) and what is built beyond them (shapefile and KML/KMZ overlays, colour tables,
# transfer functions, the settings and session files, and a data file taken through the open
# path to a layer's batch lists). Give target names after the seconds to run only those.
# Corpora go to build-fuzz/<target>-corpus, crash inputs to build-fuzz/reader-crashes/, logs to
# build-fuzz/<target>.log. TALVIX_FUZZ_FLAGS adds libFuzzer flags (e.g. "-fork=1
# -ignore_crashes=1" to go on past crashes inside the HDF libraries). TALVIX_FUZZ_BUILD_JOBS sets the
# build's parallel jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
shift || true
all_targets="micaps_station_fuzzer micaps_grid_fuzzer grib1_fuzzer grib2_fuzzer grads_descriptor_fuzzer \
    rainbow_fuzzer satellite_radar_fuzzer hdf_fuzzer observation_text_fuzzer sounding_file_fuzzer \
    sounding_physics_fuzzer shapefile_fuzzer kml_fuzzer colour_table_fuzzer transfer_function_fuzzer \
    settings_file_fuzzer session_file_fuzzer open_path_fuzzer"
targets=${*:-$all_targets}
jobs=${TALVIX_FUZZ_JOBS:-3}
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTALVIX_FUZZ=ON -DTALVIX_BUILD_BENCHMARKS=OFF -DTALVIX_WERROR=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log"
# shellcheck disable=SC2086
cmake --build "$build" --target $targets fuzz_seeds -j"${TALVIX_FUZZ_BUILD_JOBS:-$(nproc)}"
crashes=$build/reader-crashes
mkdir -p "$crashes"
# The HDF4 library keeps the records of a file whose opening fails inside SDstart, the HDF5
# library those of a file it gives up on, and libkml's unzip those of a damaged KMZ archive;
# those allocations are theirs and are not reported.
printf 'leak:libdfalt.so\nleak:libmfhdfalt.so\nleak:libhdf5\nleak:libkmlbase\n' > "$build/lsan.supp"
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
    # The same 1100-byte message in ECMWF's large form, as ecCodes reads it: length 10 x 120 with
    # the top bit, the data section's length the padding 104.
    [ -f "$examples/regular_latlon_surface.grib1" ] && /usr/bin/python3 -c 'import sys
m = bytearray(open(sys.argv[1], "rb").read()[:1100])
m[4:7] = bytes([0x80, 0, 10]); m[92:95] = bytes([0, 0, 104])
open(sys.argv[2], "wb").write(m)' "$examples/regular_latlon_surface.grib1" "$c/grib1_large_form" || true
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

seed_grids() {
    local c=$1 fixtures=$root/../shared/fixtures/micaps
    for f in "$fixtures"/type4/* "$fixtures"/type11/*; do
        [ -f "$f" ] && cp -n "$f" "$c/$(basename "$(dirname "$f")")_$(basename "$f")" || true
    done
}

# Each packing ecCodes reads, of a small field and of the first message of a real GFS file.
seed_grib2() {
    local c=$1 examples=/usr/share/doc/python-grib-doc/examples
    for f in regular_latlon_surface.grib2 no-radius-shapeOfEarth-7.grb2; do
        [ -f "$examples/$f" ] && cp -n "$examples/$f" "$c/" || true
    done
    command -v grib_set > /dev/null || return 0
    [ -f "$examples/gfs.t12z.pgrbf120.2p5deg.grib2" ] &&
        grib_copy -w count=1 "$examples/gfs.t12z.pgrbf120.2p5deg.grib2" "$c/gfs_grid_complex_spatial_differencing.grb" || true
    for p in grid_simple grid_jpeg grid_png grid_complex grid_complex_spatial_differencing grid_ieee grid_ccsds; do
        [ -f "$examples/regular_latlon_surface.grib2" ] && { [ -f "$c/$p.grb" ] ||
            grib_set -r -s packingType=$p "$examples/regular_latlon_surface.grib2" "$c/$p.grb" 2> /dev/null || true; }
        [ -f "$c/gfs_grid_complex_spatial_differencing.grb" ] && { [ -f "$c/gfs_$p.grb" ] ||
            grib_set -r -s packingType=$p "$c/gfs_grid_complex_spatial_differencing.grb" "$c/gfs_$p.grb" 2> /dev/null || true; }
    done
}

# A good file followed by zeros to the longest input, as an unfinished download leaves it.
seed_zeros_after() {
    local c=$1 f
    shift
    for f in "$@"; do
        [ -f "$f" ] || continue
        cp "$f" "$c/zeros_after_$(basename "$f")"
        truncate -s 65536 "$c/zeros_after_$(basename "$f")"
    done
}

seed_grads_rainbow() {
    printf 'DSET ^data.bin\nOPTIONS big_endian yrev\nUNDEF -999\nXDEF 2 LINEAR 0 1\nYDEF 2 LEVELS 10 20\nZDEF 1 LINEAR 0.9 -0.1\nTDEF 2 LINEAR 12:30Z15dec2012 1dy\nVARS 1\nTK 0 99 t\nENDVARS\n' \
        > "$1/grads"
    printf 'rainbow 7 x\n2013 7 1 8\nT1 A B 1\n0 125 20 990 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n' > "$1/rainbow7"
}

seed_soundings() {
    printf 'diamond 5 x\n08 7 21 8 2\n54511 116.47 39.80 31 13\n1000 100 28 20 180 4 850 1500 18 12 200 10 7\n58362 121.45 31.40 5 12\n1000 10 9999 9999 9999 9999 500 5800 -10 -22 250 20\n' \
        > "$1/type5"
}

# Shapefile inputs: the .shp part's length (4 bytes, little-endian), the .shp, then the .shx.
seed_shapefiles() {
    local c=$1 work=$build/shape-seeds
    command -v shpcreate > /dev/null || return 0
    mkdir -p "$work"
    shpcreate "$work/poly" polygon && shpadd "$work/poly" 110 30 112 30 112 32 110 32 110 30 + 110.5 30.5 111 30.5 111 31 110.5 30.5
    shpadd "$work/poly" 170 0 -170 0 -170 10 170 10 170 0
    shpcreate "$work/arc" arc && shpadd "$work/arc" 100 20 101 21 102 20.5 103 22
    shpcreate "$work/point" point && shpadd "$work/point" 116.4 39.9
    for s in poly arc point; do
        /usr/bin/python3 -c 'import struct, sys
shp = open(sys.argv[1] + ".shp", "rb").read(); shx = open(sys.argv[1] + ".shx", "rb").read()
open(sys.argv[2], "wb").write(struct.pack("<I", len(shp)) + shp + shx)' "$work/$s" "$c/$s"
    done
}

seed_kml() {
    local c=$1
    printf '<?xml version="1.0"?>\n<kml xmlns="http://www.opengis.net/kml/2.2"><Document><Schema name="s"/><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>110,30,0 112,30,0 112,32,0 110,32,0 110,30,0</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing><coordinates>110.5,30.5,0 111,30.5,0 111,31,0 110.5,30.5,0</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark><Placemark><LineString><coordinates>170,0 -170,1 -160,2</coordinates></LineString></Placemark></Document></kml>\n' \
        > "$c/doc.kml"
    /usr/bin/python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as z: z.write(sys.argv[1], "doc.kml")' "$c/doc.kml" "$c/doc.kmz"
}

seed_tables() {
    local c=$1 r=$root/resources
    case $2 in
        palettes) for f in "$r"/I-00.bin "$r"/I-01.rgb "$r"/BlueGreenYellowRed.rgb "$r"/MatlabHsv.rgb; do
                      [ -f "$f" ] && cp -n "$f" "$c/" || true
                  done ;;
        tf) cp -n "$r"/*.tf "$c/" ;;
    esac
}

# The open path: MICAPS files of every type, GRIB files of every packing, the binary pictures,
# and some of them followed by zeros.
seed_open_path() {
    local c=$1
    seed_micaps "$c"
    seed_grids "$c"
    seed_soundings "$c"
    seed_binary "$c" satellite
    seed_grib2 "$c"
    seed_grib1 "$c"
    seed_zeros_after "$c" "$c/regular_latlon_surface.grib2" "$c/regular_latlon_surface.grib1" \
        "$c/type1" "$c/type14" "$c"/type4_*
}

# A session naming some of the MICAPS samples, written by the program's own session logger.
seed_session() {
    local fixtures=$root/../shared/fixtures/micaps
    TALVIX_FUZZ_SESSION_FILES=$(ls "$fixtures"/type4/* "$fixtures"/type1/* "$fixtures"/type14/* 2> /dev/null | head -3 | tr '\n' ':')
    export TALVIX_FUZZ_SESSION_FILES
}

run_one() {
    local t=$1 c=$build/$1-corpus
    mkdir -p "$c"
    case $t in
        micaps_station_fuzzer) seed_micaps "$c" ;;
        grib1_fuzzer) seed_grib1 "$c" && seed_zeros_after "$c" "$c/regular_latlon_surface.grib1" ;;
        satellite_radar_fuzzer) seed_binary "$c" satellite ;;
        hdf_fuzzer) seed_binary "$c" hdf ;;
        observation_text_fuzzer) seed_observations "$c" && seed_zeros_after "$c" "$c/synop" "$c/windprofiler" ;;
        micaps_grid_fuzzer) seed_grids "$c" ;;
        grib2_fuzzer) seed_grib2 "$c" && seed_zeros_after "$c" "$c/regular_latlon_surface.grib2" ;;
        grads_descriptor_fuzzer | rainbow_fuzzer) seed_grads_rainbow "$c" ;;
        sounding_file_fuzzer | sounding_physics_fuzzer) seed_soundings "$c" ;;
        shapefile_fuzzer) seed_shapefiles "$c" ;;
        kml_fuzzer) seed_kml "$c" && seed_zeros_after "$c" "$c/doc.kml" ;;
        colour_table_fuzzer) seed_tables "$c" palettes ;;
        transfer_function_fuzzer) seed_tables "$c" tf ;;
        open_path_fuzzer) seed_open_path "$c" ;;
        session_file_fuzzer) seed_session ;;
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
