#!/usr/bin/env bash
# Fails, naming each header, where a tracked game header (game/**/*.h) is named in no File cell of
# docs/classes.md, so the class index stays complete as headers are added or moved. A File cell names a path
# once and then bare file names of the same folder (`game/world/world.h`, `world.cpp`, ...); any other
# backticked word there (an operation's name) is no file.
# Usage: tools/check-classes.sh [source folder]   (default: the checkout this script belongs to)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

INDEX=docs/classes.md
if [ ! -r "$INDEX" ]; then
    echo "check-classes: $INDEX cannot be read" >&2
    exit 2
fi

# The headers git tracks under game/ (all there when this is no git checkout), one a line, sorted. A file
# deleted but not yet staged is left out.
headers() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- 'game/*.h'
    else
        find game -type f -name '*.h' 2>/dev/null || true
    fi | while IFS= read -r file; do
        if [ -e "$file" ]; then
            printf '%s\n' "$file"
        fi
    done | LC_ALL=C sort -u
}

# The files the File cells name, one a line, sorted. Each table's header row says which column is File.
named() {
    awk -F'|' '
        !/^\|/ { column = 0; next }
        column == 0 {
            for (i = 2; i < NF; i++) {
                cell = $i
                gsub(/^[[:space:]]+|[[:space:]]+$/, "", cell)
                if (cell == "File") column = i
            }
            next
        }
        {
            cell = $column
            folder = ""
            while (match(cell, /`[^`]*`/)) {
                word = substr(cell, RSTART + 1, RLENGTH - 2)
                cell = substr(cell, RSTART + RLENGTH)
                if (word ~ /\//) {
                    print word
                    folder = word
                    sub(/\/[^\/]*$/, "", folder)
                } else if (folder != "" && word ~ /^[A-Za-z0-9_.-]+\.[A-Za-z0-9]+$/) {
                    print folder "/" word
                }
            }
        }
    ' "$INDEX" | LC_ALL=C sort -u
}

missing=$(LC_ALL=C comm -23 <(headers) <(named))
if [ -n "$missing" ]; then
    echo "check-classes: these game headers are named in no File cell of $INDEX (add the class's row, or name the file in its row):" >&2
    echo "$missing" >&2
    exit 1
fi
