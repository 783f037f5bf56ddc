#!/usr/bin/env bash
# Fails, listing file:line, where a tracked source includes across a layer the build keeps: engine/ and
# addons/ never include game/ or app/ headers, and game/ and app/ reach SDL, OpenGL, Bullet and ENet only
# through engine headers (so the server and the tests stay free of a window, a GPU and the libraries' types).
# Usage: tools/check-layers.sh [source folder]   (default: the checkout this script belongs to)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

INCLUDE='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
GAME_HEADERS='(game|app)/'
THIRD_PARTY='(SDL2?/|SDL[A-Za-z0-9_]*\.h|epoxy/|GL/|GLES[0-9]*/|EGL/|KHR/|bt[A-Za-z0-9_]*\.h|LinearMath/|Bullet[A-Za-z0-9]*/|bullet/|enet/)'

# The C++ files git tracks under the given folders (all files there when this is no git checkout).
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- "$@"
    else
        find "$@" -type f -print0 2>/dev/null
    fi | grep -zE '\.(h|hpp|cpp|cc|inl)$' || true
}

# Prints the lines of the files under the folders that include a header matching the pattern.
offenders() {
    local pattern=$1
    shift
    # -s: a file deleted but not yet staged is not an offender; grep's own failure (status 2) still stops us.
    sources "$@" | xargs -0 -r grep -snHE "${INCLUDE}${pattern}" || [ $? -eq 1 ]
}

status=0
report() {
    local what=$1 found=$2
    if [ -n "$found" ]; then
        echo "check-layers: $what" >&2
        echo "$found" >&2
        status=1
    fi
}

report "engine/ and addons/ include game or app headers:" "$(offenders "$GAME_HEADERS" engine addons)"
report "game/ and app/ include SDL, GL, Bullet or ENet headers (use an engine header):" \
    "$(offenders "$THIRD_PARTY" game app)"
exit $status
