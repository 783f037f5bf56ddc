#!/usr/bin/env bash
# Fails, listing file:line, where a tracked source includes across a layer the build keeps: engine/ and
# addons/ never include game/ or app/ headers, and game/ and app/ reach SDL, OpenGL, Bullet, ENet, zstd,
# librsvg, cairo and the glTF reader only through engine headers (so the server and the tests stay free of a
# window, a GPU and the libraries' types).
# Usage: tools/check-layers.sh [source folder]   (default: the checkout this script belongs to)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

INCLUDE='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
GAME_HEADERS='(game|app)/'
THIRD_PARTY='(SDL2?/|SDL[A-Za-z0-9_]*\.h|epoxy/|GL/|GLES[0-9]*/|EGL/|KHR/|bt[A-Za-z0-9_]*\.h|LinearMath/|Bullet[A-Za-z0-9]*/|bullet/|enet/|tiny_gltf\.h|zstd(_errors)?\.h|librsvg/|cairo[A-Za-z0-9_-]*\.h|cairo/|glib(-object)?\.h|glib/)'

# The C++ files git tracks under the given folders (all files there when this is no git checkout, where a
# folder may be missing). A file deleted but not yet staged is left out: it includes nothing.
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- "$@"
    else
        find "$@" -type f -print0 2>/dev/null || true
    fi | { grep -zE '\.(h|hpp|cpp|cc|inl)$' || [ $? -eq 1 ]; } | while IFS= read -r -d '' file; do
        if [ -e "$file" ]; then
            printf '%s\0' "$file"
        fi
    done
}

# Prints the lines of the files under the folders that include a header matching the pattern. Fails when
# grep cannot read a file or take the pattern: grep's "no match" (status 1) is made 0 in each batch, so
# any status xargs passes on is a real failure.
offenders() {
    local pattern=$1
    shift
    sources "$@" | xargs -0 -r sh -c 'grep -nHE "$0" -- "$@"; [ $? -le 1 ]' "${INCLUDE}${pattern}"
}

status=0
check() {
    local what=$1 pattern=$2 found
    shift 2
    if ! found=$(offenders "$pattern" "$@"); then
        echo "check-layers: the search failed, so it is unknown whether $what" >&2
        exit 2
    fi
    if [ -n "$found" ]; then
        echo "check-layers: $what:" >&2
        echo "$found" >&2
        status=1
    fi
}

check "engine/ and addons/ include game or app headers" "$GAME_HEADERS" engine addons
check "game/ and app/ include SDL, GL, Bullet, ENet, zstd, librsvg, cairo or glTF headers (use an engine header)" "$THIRD_PARTY" game app
exit $status
