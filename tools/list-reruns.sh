#!/usr/bin/env bash
# Names every test that failed and then passed on its second run (the test presets repeat a failure once), so
# a flaky test is seen even when the suite passes. Reads the last CTest log of each build folder given.
# Usage: tools/list-reruns.sh <build folder>...
set -euo pipefail

flaky=()
for dir in "$@"; do
    log="$dir/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || continue
    # Each run of a test is a block that starts "N/M Test: <name>" and ends "Test Passed." or "Test Failed.".
    while IFS= read -r name; do
        flaky+=("$dir: $name")
    done < <(awk '
        /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; next }
        /^Test Failed\./ { failed[name] = 1; next }
        /^Test Passed\./ { if (name in failed && !(name in seen)) { print name; seen[name] = 1 } }
    ' "$log")
done

if [ ${#flaky[@]} -eq 0 ]; then
    echo "No test needed a second run."
else
    echo "Passed only on the second run (flaky, worth a look):"
    printf '  %s\n' "${flaky[@]}"
fi
