#!/usr/bin/env bash
# Runs one Windows test program under the harness that setup.sh brought up.
# With VT_NO_DISPLAY set, the program (and what it starts) gets no X display.
#   wine-run.sh HARNESS_DIR PROGRAM [ARGS...]
harness=$1
shift
# shellcheck disable=SC1091
. "$harness/env"
if [ -n "${VT_NO_DISPLAY:-}" ]; then
    unset DISPLAY
fi
exec wine "$@"
