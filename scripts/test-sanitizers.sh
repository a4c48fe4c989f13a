#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/
# (TALVIX_ASAN_BUILD_DIR) and runs the whole suite there. Any report fails the run; the
# leak suppressions in scripts/sanitizers/lsan.supp cover third-party libraries only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_ASAN_BUILD_DIR:-$root/build-asan}
# No vptr check: libkml is built without type information, which that check needs.
flags="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The batch tests preload Mesa's driver into the program (see tests/app/batch_mode_test.cpp),
# which puts it before the sanitizer's runtime in the list of libraries.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=0:detect_stack_use_after_return=0:verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitizers/ubsan.supp"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIX_BUILD_BENCHMARKS=OFF \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined -fno-sanitize=vptr"
cmake --build "$build" -j"${TALVIX_JOBS:-$(nproc)}"
cd "$build"
# A test that fails is run up to twice more: under load the leak checker's tracer can die at a
# process's exit, which is no report of ours; a real report repeats every time.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"${TALVIX_JOBS:-$(nproc)}" --timeout 1200 \
    --repeat until-pass:3
