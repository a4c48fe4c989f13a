#!/usr/bin/env bash
# Builds the GrADS descriptor and rainbow fuzzers with clang and runs each for the given
# seconds (default 600). Corpora and crash files go to build-fuzz/{grads,rainbow}-{corpus,crashes}.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DTALVIX_FUZZ=ON -DTALVIX_BUILD_BENCHMARKS=OFF -DTALVIX_WERROR=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log"
cmake --build "$build" --target grads_descriptor_fuzzer rainbow_fuzzer -j"$(nproc)"
mkdir -p "$build/grads-corpus" "$build/grads-crashes" "$build/rainbow-corpus" "$build/rainbow-crashes"

# GrADS seeds: small data sets with the options, templates and mappings the reader knows.
printf 'DSET ^data.bin\nOPTIONS big_endian yrev zrev\nUNDEF -999\nFILEHEADER 4\nXDEF 2 LINEAR 0 1\nYDEF 2 LEVELS 10 20\nZDEF 2 LINEAR 0.9 -0.1\nTDEF 2 LINEAR 12:30Z15dec2012 1dy\nEDEF 2 NAMES a b\nVARS 2\nTK 2 99 t\nps 0 99 p\nENDVARS\n#DATA\n%0200d' 0 \
    > "$build/grads-corpus/seed1"
printf 'DSET ^data.bin\nOPTIONS sequential 365_day_calendar\nUNDEF 1e35\nTHEADER 4\nXYHEADER 4\nTRAILERBYTES 4\nXDEF 2 LINEAR 0 1\nYDEF 1 LINEAR 0 1\nTDEF 2 LINEAR 28feb2001 1dy\nVARS 1\nz 0 99 z\nENDVARS\n#DATA\n%0100d' 0 \
    > "$build/grads-corpus/seed2"
printf 'DSET ^d%%y4%%m2%%d2_%%h2.bin\nOPTIONS template\nXDEF 1 LINEAR 0 1\nYDEF 1 LINEAR 0 1\nTDEF 2 LINEAR 00z1jan2000 6hr\nVARS 1\nz 0 99 z\nENDVARS\n' \
    > "$build/grads-corpus/seed3"
[ -f /usr/share/doc/grads/examples/model.ctl ] && cp /usr/share/doc/grads/examples/model.ctl "$build/grads-corpus/model" || true

# Rainbow seeds: a small type-1 file and a type-7 file.
/usr/bin/python3 - "$build/rainbow-corpus" <<'PY'
import struct, sys, zlib
out = sys.argv[1]
values = struct.pack('<12d', *range(12))
head = b'RAINBOW' + struct.pack('<i', 1) + b'seed'.ljust(128, b'\0') + struct.pack('<5i', 2013, 1, 1, 8, 0)
head += struct.pack('<i2i', 2, 0, 6) + struct.pack('<i', 1)
head += struct.pack('<4i6d', 2, 100, 3, 2, 0, 120, 240, 10, 2.5, 12.5) + struct.pack('<i', 1) + struct.pack('<d', 500)
packed = zlib.compress(values)
head += struct.pack('<d', 9999) + struct.pack('<4I', len(values), 0, len(packed), 0) + packed
open(out + '/type1', 'wb').write(head)
open(out + '/type7', 'w').write('rainbow 7 x\n2013 7 1 8\nT1 A B 1\n0 125 20 990' + ' 1' * 19 + '\n')
PY

for fuzzer in grads_descriptor rainbow; do
    name=${fuzzer%%_*}
    "$build/bin/${fuzzer}_fuzzer" "$build/$name-corpus" -artifact_prefix="$build/$name-crashes/" \
        -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=4096 -close_fd_mask=3 -print_final_stats=1
done
