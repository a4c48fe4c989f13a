#!/usr/bin/env bash
# Installs the packages, builds talvix and starts it (arguments are passed on).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"
exec "$build/bin/talvix" "$@"
