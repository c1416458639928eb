// Templates and control ids of the dialog tests' own resources.
#pragma once

#define IDD_PROBE 100        // resizable, with an edit field, OK and Cancel
#define IDD_QUIET 101        // buttons only: nothing in it wakes the loop by itself
#define IDD_MISSING 999      // no such template
#define IDC_PROBE_EDIT 1001
