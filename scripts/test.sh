#!/usr/bin/env bash
# Installs the packages, configures, builds and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"
cd "$build"

# The suite runs in a session of its own, so that what it started can be found after it.
suite() {
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" --timeout 600
    # Each test program once more, whole in one process: no test may change it for the next.
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/test-whole.sh" "$build"
}
export -f suite
export root build
session=$(mktemp)
status=0
setsid --wait bash -c 'echo $$ > "$1"; set -euo pipefail; suite' _ "$session" || status=$?
bash "$root/scripts/check-leftovers.sh" "$(cat "$session")" || status=1
rm -f "$session"
exit "$status"
