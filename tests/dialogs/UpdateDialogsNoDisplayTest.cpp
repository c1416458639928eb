// Without a display no dialog can be created: the new-version dialog's
// choice is then remind me later (its result starts there), the silent one
// gives -1, and neither is left named for the stop routine.
#include <gtest/gtest.h>

#include <windows.h>

#include "dialogs/NewVersionDialog.h"
#include "dialogs/SilentUpdateDialog.h"
#include "include/VantrelUpdate.h"
#include "tests/support/SettingsFixture.h"

TEST(UpdateDialogsWithoutDisplay, TheNewVersionDialogGivesRemindLaterAndTheSilentOneMinusOne)
{
    const ULONGLONG started = GetTickCount64();
    EXPECT_EQ(CHOICE_REMIND_LATER, RunNewVersionDialog(L"about:blank"));
    EXPECT_EQ(-1, RunSilentUpdateDialog());
    EXPECT_LT(GetTickCount64() - started, 5000u);
    EXPECT_EQ(nullptr, g_pNewVersionDlg.Get());
    EXPECT_EQ(nullptr, g_pNewVersionDlg.Window());
    EXPECT_EQ(nullptr, g_pSilentUpdateDlg.Get());
    EXPECT_EQ(nullptr, g_pSilentUpdateDlg.Window());
}

TEST(UpdateDialogsWithoutDisplay, UpdateShowUpdateDlgWithoutOnUserChoiceGivesTheDialogsChoice)
{
    testenv::ComScope com;
    EXPECT_EQ(CHOICE_REMIND_LATER, Update_ShowUpdateDlg(testenv::TextVariant(L"https://localhost/whatsnew.html")));
    // Not a text: nothing is shown.
    EXPECT_EQ(CHOICE_NONE, Update_ShowUpdateDlg(testenv::IntVariant(5, VT_I4)));
}
