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
read -r server_pid server_dir <"$harness/persistent-server"
if [ "$(readlink "/proc/$server_pid/cwd" 2>/dev/null)" != "$server_dir" ]; then
    echo "not run: the harness's wineserver (process $server_pid) has ended;" \
         "$harness/teardown-report tells why once the run is over" >&2
    exit 1
fi
# shellcheck disable=SC1091
. "$harness/env"
if [ -n "${VT_NO_DISPLAY:-}" ]; then
    unset DISPLAY
fi
exec wine "$@"
