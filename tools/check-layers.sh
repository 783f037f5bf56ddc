#!/usr/bin/env bash
# Fails, listing file:line, where a tracked source includes across a layer the build keeps: engine/ and
# addons/ never include game/ or app/ headers, and game/ and app/ reach SDL, OpenGL, Bullet, ENet, zstd,
# librsvg, cairo, Theora and the glTF reader only through engine headers (so the server and the tests stay
# free of a window, a GPU and the libraries' types); and a game header (game/<folder>/*.h) includes headers of its own
# folder or of a lower one in GAME_LAYERS only, so an edit low in the game rebuilds only what sits above it.
# Usage: tools/check-layers.sh [source folder]   (default: the checkout this script belongs to)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

INCLUDE='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
GAME_HEADERS='(game|app)/'
# The game's folders, lowest first; the folders of one entry are peers and include none of one another's
# headers. A folder missing here fails the check, so a new folder is given its place.
GAME_LAYERS=(core ui geometry world player server_ops arena online vehicles items creatures
    "battle colosseum courses quests raids" districts scenery root)
THIRD_PARTY='(SDL2?/|SDL[A-Za-z0-9_]*\.h|epoxy/|GL/|GLES[0-9]*/|EGL/|KHR/|bt[A-Za-z0-9_]*\.h|LinearMath/|Bullet[A-Za-z0-9]*/|bullet/|enet/|tiny_gltf\.h|zstd(_errors)?\.h|librsvg/|cairo[A-Za-z0-9_-]*\.h|cairo/|glib(-object)?\.h|glib/|theora/|ogg/)'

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

# GAME_LAYERS as "core < ui < ... < {battle, ...} < ...", for the message.
layer_order() {
    local entry text=""
    for entry in "${GAME_LAYERS[@]}"; do
        if [[ $entry == *" "* ]]; then
            entry="{${entry// /, }}"
        fi
        text+="${text:+ < }$entry"
    done
    echo "$text"
}

# Prints "file:line: text  (folder -> folder)" for each include in a game header of a game folder that is not
# below the header's own, and the include with "(folder ... has no place ...)" where GAME_LAYERS misses one.
upward_game_includes() {
    local ranks="" rank=0 entry folder
    for entry in "${GAME_LAYERS[@]}"; do
        for folder in $entry; do
            ranks+="$folder=$rank "
        done
        rank=$((rank + 1))
    done
    sources game | { grep -zE '^game/[^/]+/[^/]+\.(h|hpp|inl)$' || [ $? -eq 1 ]; } |
        xargs -0 -r sh -c 'grep -nHE "$0" -- "$@"; [ $? -le 1 ]' "${INCLUDE}game/" |
        awk -v ranks="$ranks" '
            BEGIN {
                n = split(ranks, pairs, " ")
                for (i = 1; i <= n; i++) {
                    split(pairs[i], kv, "=")
                    rank[kv[1]] = kv[2]
                }
            }
            {
                split($0, path, "/")
                from = path[2]
                to = $0
                sub(/^[^:]*:[0-9]+:[^"<]*["<]game\//, "", to)
                sub(/\/.*/, "", to)
                if (!(from in rank)) {
                    print $0 "  (folder " from " has no place in GAME_LAYERS)"
                } else if (!(to in rank)) {
                    print $0 "  (folder " to " has no place in GAME_LAYERS)"
                } else if (to != from && rank[to] >= rank[from]) {
                    print $0 "  (" from " -> " to ")"
                }
            }'
}

check "engine/ and addons/ include game or app headers" "$GAME_HEADERS" engine addons
check "game/ and app/ include SDL, GL, Bullet, ENet, zstd, librsvg, cairo or glTF headers (use an engine header)" "$THIRD_PARTY" game app
if ! found=$(upward_game_includes); then
    echo "check-layers: the search failed, so it is unknown whether a game header includes a higher folder" >&2
    exit 2
fi
if [ -n "$found" ]; then
    echo "check-layers: game headers include a header of a higher or peer folder (order: $(layer_order)):" >&2
    echo "$found" >&2
    status=1
fi
exit $status
