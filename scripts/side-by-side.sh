#!/usr/bin/env bash
# Runs several whole test suites at the same time, each from its own clone of
# one commit, with its own build folder and harness (prefix, wineserver, X
# display, servers), and prints for each suite its first round's counts, the
# tests that needed the second round, and its times: the way to see whether
# the suite passes its first round on a busy machine. A developer's tool,
# not run by CI.
#   scripts/side-by-side.sh [-n SUITES] [-c COMMIT] [-d DIR] [-b BURNERS]
#     -n SUITES   suites run side by side (default 2)
#     -c COMMIT   the commit to test (default: HEAD of this checkout)
#     -d DIR      where the clones live (default ${TMPDIR:-/tmp}/load-clones); DIR/suite-I
#                 is cloned once and reset to COMMIT at every run
#     -b BURNERS  CPU burners (busy shell loops) run beside the suites for
#                 their whole time (default 0)
# Every clone is built first, one after the other, so that the suites start
# together and each suite's time is its tests' own. Each suite's whole
# output goes to DIR/suite-I.log; DIR/load.log has the load average every
# 10 s while they run. The exit status is 0 when every suite passed its first
# round.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
suites=2 commit=HEAD dir=${TMPDIR:-/tmp}/load-clones burners=0
while getopts "n:c:d:b:" option; do
    case $option in
        n) suites=$OPTARG ;;
        c) commit=$OPTARG ;;
        d) dir=$OPTARG ;;
        b) burners=$OPTARG ;;
        *) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
commit=$(git -C "$root" rev-parse --verify "$commit^{commit}")
mkdir -p "$dir"
# The clones' test commands install what they need too; once here is enough
# for the builds below.
"$root/scripts/install-deps.sh"

for i in $(seq "$suites"); do
    clone=$dir/suite-$i
    [ -d "$clone/.git" ] || git clone -q --no-checkout "$root" "$clone"
    git -C "$clone" fetch -q "$root" '+refs/heads/*:refs/remotes/origin/*' "$commit"
    git -C "$clone" checkout -q --force "$commit"
    git -C "$clone" clean -q -fdx -e build
    echo "building $clone at ${commit:0:7}"
    BUILD_DIR=$clone/build "$clone/scripts/build.sh" >"$dir/suite-$i.build.log" 2>&1 ||
        { echo "the build of $clone failed: $dir/suite-$i.build.log" >&2; exit 1; }
done

helpers=()
stop_helpers() {
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_helpers EXIT
for _ in $(seq "$burners"); do
    (while :; do :; done) &
    helpers+=($!)
done
(while :; do echo "$(date +%T) $(cut -d' ' -f1-3 /proc/loadavg)"; sleep 10; done) >"$dir/load.log" &
helpers+=($!)

echo "load before: $(uptime)"
started=$(date +%s)
pids=()
for i in $(seq "$suites"); do
    clone=$dir/suite-$i
    (
        begin=$(date +%s)
        status=0
        BUILD_DIR=$clone/build "$clone/scripts/test.sh" >"$dir/suite-$i.log" 2>&1 </dev/null || status=$?
        echo "wall $(( $(date +%s) - begin )) s, exit $status" >"$dir/suite-$i.wall"
    ) &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
echo "load after:  $(uptime)"
echo "highest 1-minute load average while running: $(awk '{print $2}' "$dir/load.log" | sort -n | tail -1)"
stop_helpers
trap - EXIT

# CTest prints one summary per round, the first being the first round's;
# the test command's last line says which tests the second round took.
all_first=0
for i in $(seq "$suites"); do
    log=$dir/suite-$i.log
    first=$(grep -m1 'tests passed, ' "$log" || echo "no first round (see $log)")
    second=$(grep -m1 '^Second round:' "$log" || echo "Second round: not reached (see $log)")
    times=$(grep 'Total Test time (real)' "$log" | sed 's/.*= *//' | tr '\n' ',' | sed 's/,$//; s/,/, then /g' || true)
    echo "suite $i: first round: $first"
    echo "  $second"
    [ "$second" = "Second round: no test needed it" ] || all_first=1
    echo "  test time: ${times:-?}; $(cat "$dir/suite-$i.wall")"
done
echo "all suites together: $(( $(date +%s) - started )) s"
exit "$all_first"
