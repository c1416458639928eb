// The check box that both update dialogs carry for isShowNewVersionDlg:
// every click changes the setting in memory at once, whatever the dialog
// ends with, and nothing is written to disk by the dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "engine/settings/LibSettings.h"
#include "tests/dialogs/UpdateDialogRun.h"
#include "tests/support/TestEnv.h"

namespace dialogtest {

struct CheckBoxCase {
    bool before;  // the setting when the dialog comes up
    int clicks;
};

inline const CheckBoxCase kCheckBoxCases[] = {{false, 1}, {true, 1}, {false, 2}, {true, 2}};

// Clicks the check box `boxId` of the dialog `run` shows, then ends the
// dialog with Esc (result 2). `settingsPath` is Settings.xml, which must not
// come to exist.
inline void ExpectClicksChangeTheSetting(DialogRun& run, int boxId, const CheckBoxCase& c,
                                         const std::wstring& settingsPath)
{
    ASSERT_TRUE(run.Up());
    const HWND box = run.Item(boxId);
    EXPECT_EQ(c.before ? BST_CHECKED : BST_UNCHECKED, SendMessageW(box, BM_GETCHECK, 0, 0));
    for (int i = 0; i < c.clicks; ++i) {
        SendMessageW(box, BM_CLICK, 0, 0);
        // In memory at once, before the dialog ends.
        EXPECT_EQ(c.before != (i % 2 == 0), g_settings.Get(&SettingsFields::isShowNewVersionDlg));
    }
    PressKey(run, VK_ESCAPE);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(2, run.Result());
    EXPECT_EQ(c.before != (c.clicks % 2 == 1), g_settings.Get(&SettingsFields::isShowNewVersionDlg));
    EXPECT_FALSE(testenv::FileExists(settingsPath));
}

}  // namespace dialogtest
