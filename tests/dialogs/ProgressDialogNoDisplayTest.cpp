// Without a display no dialog can be created: the download must then learn
// at once that no progress window will come, and why.
#include <gtest/gtest.h>

#include "dialogs/DownloadProgressDialog.h"

TEST(ProgressDialogWithoutDisplay, HandsOverNeverWithTheReason)
{
    ProgressHandOver handOver;
    EXPECT_EQ(-1, g_downloadProgressDlg.Run(handOver));
    const ProgressHandOver::Outcome outcome = handOver.Wait(0);
    EXPECT_EQ(ProgressHandOver::State::Never, outcome.state);
    EXPECT_NE(0u, outcome.code);
    EXPECT_EQ(outcome.code, g_downloadProgressDlg.CreationError());
}
