#!/usr/bin/env bash
# Checks the C and C++ sources against .clang-format (clang-format 14) without changing them.
#   scripts/check-format.sh          every tracked source
#   scripts/check-format.sh <base>   the sources changed since the branch left <base>
# Prints each difference and fails when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "check-format: clang-format 14 not found (install clang-format-14)" >&2
    exit 2
fi
patterns=('*.c' '*.cpp' '*.h' '*.hpp')
if [ $# -gt 0 ]; then
    git rev-parse --verify --quiet "$1^{commit}" > /dev/null || { echo "check-format: no revision $1" >&2; exit 2; }
    base=$(git merge-base "$1" HEAD)
    mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- "${patterns[@]}")
else
    mapfile -t files < <(git ls-files -- "${patterns[@]}")
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no sources to check"
    exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$format" --style=file --dry-run --Werror
echo "check-format: ${#files[@]} files formatted"
