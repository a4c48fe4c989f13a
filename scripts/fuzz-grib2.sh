#!/usr/bin/env bash
# Builds the GRIB edition 2 decoder fuzzer with clang and runs it for the given seconds (default 600).
# Seeds are small real and re-packed GRIB2 files; corpus and crash files go to
# build-fuzz/grib2-corpus and build-fuzz/grib2-crashes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTALVIX_FUZZ=ON -DTALVIX_BUILD_BENCHMARKS=OFF -DTALVIX_WERROR=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log"
cmake --build "$build" --target grib2_fuzzer -j"$(nproc)"
corpus=$build/grib2-corpus
mkdir -p "$corpus" "$build/grib2-crashes"
examples=/usr/share/doc/python-grib-doc/examples
for f in regular_latlon_surface.grib2 ngm.grb no-radius-shapeOfEarth-7.grb2; do
    [ -f "$examples/$f" ] && cp -n "$examples/$f" "$corpus/" || true
done
if [ -f "$examples/dspr.temp.bin" ] && command -v grib_set > /dev/null; then
    grib_copy -w count=1 "$examples/dspr.temp.bin" "$build/one.grb"
    for p in grid_simple grid_jpeg grid_png grid_complex grid_ieee; do
        [ -f "$corpus/$p.grb" ] || grib_set -r -s bitmapPresent=1,packingType=$p "$build/one.grb" \
            "$corpus/$p.grb" 2> /dev/null || true
    done
    cp -n "$build/one.grb" "$corpus/spatial_differencing.grb"
fi
"$build/bin/grib2_fuzzer" "$corpus" -artifact_prefix="$build/grib2-crashes/" \
    -max_total_time="$seconds" -max_len=65536 -close_fd_mask=2 -print_final_stats=1
