#!/usr/bin/env bash
# Runs one Windows test program under the harness that setup.sh brought up.
#   wine-run.sh HARNESS_DIR PROGRAM [ARGS...]
harness=$1
shift
# shellcheck disable=SC1091
. "$harness/env"
exec wine "$@"
