#!/usr/bin/env bash
# Formats the tree's C++ with the root .clang-format (clang-format 14, Debian 12's).
#
#     tools/format.sh           # format every tracked .cpp and .h in place
#     tools/format.sh --check   # change nothing; list the files that differ and fail if any do
#
# ctest runs the check (the `format` test), so scripts/test fails on an unformatted file.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
    --check) check=1 ;;
    "") ;;
    *) echo "format: unknown option $1 (use --check or nothing)" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || { echo "format: needs clang-format (scripts/deps)" >&2; exit 1; }

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -v '/node_modules/')
if [ "$check" = 0 ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One clang-format per batch of files, batches side by side; a file that differs is named in
# its "file:line:col: error" lines.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n 32 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
    printf 'format: %s differs from .clang-format\n' "${bad[@]}" >&2
    echo "format: ${#bad[@]} of ${#files[@]} files differ; tools/format.sh formats them" >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them"
