#!/usr/bin/env bash
# Runs each test program of a build once whole, in one process, as ctest would run each of its
# tests (the same launcher and variables; the GL programs a second time held to OpenGL 3.2).
# ctest runs one test a process: a test that leaves the process changed for the tests after it
# fails here even when every test passes alone. Programs run side by side; the GL ones need a
# display (scripts/test.sh runs this under Xvfb). Usage: scripts/test-whole.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${TALVIX_BUILD_DIR:-$root/build}}
log=$build/test-whole
mkdir -p "$log"
cd "$build"

# One command a program and variant: ctest's test commands without the test selection; the
# slower GL programs first.
ctest -N -V | sed -n 's/^[0-9]*: Test command: //p' |
    sed -e 's/ "--gtest_filter=[^"]*"//' -e 's/ "--gtest_also_run_disabled_tests"//' | sort -u |
    awk -F'"' '{p = $(NF - 1); sub(".*/", "", p); print (p ~ /_gl$/ ? 0 : 1) "\t" p "\t" $0}' |
    sort -k1,1n -k2,2 | cut -f3- > "$log/commands"
[ -s "$log/commands" ] || { echo "whole: no test programs found in $build" >&2; exit 1; }

# A GL program runs on an X display of its own: programs side by side on one display take
# the clipboard's selection from each other.
run_whole() {
    local index=${1%%$'\t'*}
    local -a command
    eval "command=(${1#*$'\t'})"
    local name
    name=$(basename "${command[-1]}")
    case "$1" in *MESA_GL_VERSION_OVERRIDE*) name=$name.gl32 ;; esac
    local -a display=()
    case "$name" in *_gl | *_gl.gl32) display=(xvfb-run -a -n $((300 + index)) -s "-screen 0 1280x1024x24") ;; esac
    if "${display[@]}" "${command[@]}" > "$log/$name.log" 2>&1; then
        echo "whole: $name passed"
    else
        echo "whole: $name FAILED:"
        grep '^\[  FAILED  \] [^ ]*\.[^ ]*$' "$log/$name.log" | sed 's/^/    /' || true
        echo "    (log: $log/$name.log)"
        return 1
    fi
}
export -f run_whole
export log

awk '{print NR "\t" $0}' "$log/commands" | tr '\n' '\0' |
    xargs -0 -P "${TALVIX_JOBS:-$(nproc)}" -I{} bash -c 'run_whole "$1"' _ {}
