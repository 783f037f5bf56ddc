#!/usr/bin/env bash
# Fails, naming each line that differs, when a tracked C++ file is not as clang-format-14 lays it out with
# the project's .clang-format. `clang-format-14 -i <file>` fixes a file.
# Usage: tools/check-format.sh [file...]   (default: every tracked *.h and *.cpp; paths from the checkout's top)
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=clang-format-14
if ! command -v "$FORMAT" >/dev/null 2>&1; then
    echo "check-format: $FORMAT is missing (tools/install-deps.sh installs it)" >&2
    exit 1
fi

if [ $# -gt 0 ]; then
    printf '%s\0' "$@"
else
    git ls-files -z -- '*.h' '*.cpp'
fi | xargs -0 -r "$FORMAT" --style=file --dry-run -Werror
