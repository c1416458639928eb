#!/usr/bin/env bash
# Runs one Windows test program under the harness that setup.sh brought up.
# With VT_NO_DISPLAY set, the program (and what it starts) gets no X display.
#   wine-run.sh HARNESS_DIR PROGRAM [ARGS...]
harness=$1
shift
# The persistent wineserver must still be the one serving the prefix. Once
# it has ended, a program would start a server of its own, without the
# harness's desktop, and whatever else the run has done would be missing; a
# clear refusal says more than what the test would meet there.
# shellcheck source=persistent-server.sh
. "$(dirname "$0")/persistent-server.sh"
if ! persistent_server_running "$harness"; then
    echo "not run: the harness's wineserver (process $(cut -d' ' -f1 "$harness/persistent-server")) has ended;" \
         "$harness/teardown-report tells why once the run is over" >&2
    exit 1
fi
# shellcheck disable=SC1091
. "$harness/env"
if [ -n "${VT_NO_DISPLAY:-}" ]; then
    unset DISPLAY
fi
exec wine "$@"
