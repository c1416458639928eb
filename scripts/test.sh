#!/usr/bin/env bash
# Builds everything and runs the whole test suite under Wine. Its last line
# says how many tests needed the second round, and which.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build}")
"$root/scripts/install-deps.sh"
BUILD_DIR=$build "$root/scripts/build.sh"
cd "$build"
# What the first round's teardown found wrong with the harness (the second
# round's harness replaces it): a wineserver that ended during the round, a
# prefix that lost its COM classes.
first_round_report() {
    [ -s harness/teardown-report ] || return 0
    grep -v '^It crashed' harness/teardown-report | sed 's/^/First round: /'
    if [ -s harness/wineserver.core ]; then
        mv harness/wineserver.core first-round-wineserver.core
        echo "First round: the wineserver crashed; its core: $build/first-round-wineserver.core"
    fi
}
if ctest --output-on-failure -j "$(nproc)"; then
    first_round_report
    echo "Second round: no test needed it"
    exit 0
fi
first_round=$(first_round_report)
# A safety net, not a cure: a test that fails only now and then under load
# passes here, and hides the next real fault behind the same retry, so the
# tests it took are named at the end for someone to look at. The tests that
# failed get one more run, in a harness brought up afresh; a test that fails
# for a reason of its own fails again.
failed_log=Testing/Temporary/LastTestsFailed.log
needed=$(sed 's/^[0-9]*://' "$failed_log" | sort | tr '\n' ' ')
count=$(wc -l <"$failed_log")
echo "Running the $count failed tests once more in a fresh harness" >&2
status=0
ctest --output-on-failure -j "$(nproc)" --rerun-failed || status=$?
if [ "$status" -eq 0 ]; then
    outcome="all passed there"
else
    outcome="still failing: $(sed 's/^[0-9]*://' "$failed_log" | sort | tr '\n' ' ')"
fi
[ -z "$first_round" ] || echo "$first_round"
echo "Second round: $count tests needed it (${outcome% }): ${needed% }"
exit "$status"
