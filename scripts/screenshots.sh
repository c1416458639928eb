#!/usr/bin/env bash
# Pictures of the library's dialogs as users see them, made under the test
# harness's Xvfb by the dialogs' tests (the update dialogs at 96 and 144 DPI,
# the progress and the settings dialog at 96 DPI), and put into
# docs/screenshots/ for the README. Run it again after changing a dialog.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh"
(cd "$build" && ctest -R '^(update_dialogs_layout_test|progress_dialog_layout_test|settings_dialog_test)$' \
    --output-on-failure)
mkdir -p "$root/docs/screenshots"
for dialog in new-version-dialog silent-update-dialog; do
    for dpi in 96 144; do
        python3 "$root/scripts/bmp_to_png.py" "$build/tests/dialogs/$dialog-${dpi}dpi.bmp" \
            "$root/docs/screenshots/$dialog-${dpi}dpi.png"
    done
done
python3 "$root/scripts/bmp_to_png.py" "$build/tests/dialogs/progress-dialog-96dpi-English.bmp" \
    "$root/docs/screenshots/progress-dialog-96dpi.png"
python3 "$root/scripts/bmp_to_png.py" "$build/tests/dialogs/settings-dialog-96dpi.bmp" \
    "$root/docs/screenshots/settings-dialog-96dpi.png"
ls -l "$root/docs/screenshots"
