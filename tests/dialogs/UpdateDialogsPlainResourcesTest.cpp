// The update dialogs in a program that carries the library's texts and
// templates but not its pictures or version information (PlainResources.rc):
// both dialogs still work, the strip is plain blue, and the installed
// version left empty without the host's version stays empty.
#include <gtest/gtest.h>

#include <windows.h>

#include "dialogs/NewVersionDialog.h"
#include "dialogs/SilentUpdateDialog.h"
#include "dialogs/UpdateDialogStop.h"
#include "engine/install/LibProxy.h"
#include "engine/settings/LibSettings.h"
#include "resources/resource_ids.h"
#include "tests/dialogs/UpdateDialogRun.h"
#include "tests/support/SettingsFixture.h"

using dialogtest::DialogRun;

namespace {

// The installed version is not set here; the question text expected in the strip test depends on
// it being empty.
class PlainResources : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        g_settings.Modify([](SettingsFields& f) {
            f.ProductName = L"Vantrel Writer";
            f.m_newVersion = L"2.5";
        });
    }
};

void Repaint(HWND window)
{
    // GetPixel reads whatever the window shows at that moment, so painting has to be finished
    // before a test samples it. RDW_ALLCHILDREN takes the controls along.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(200);
}

}  // namespace

TEST_F(PlainResources, ACogPictureThatDoesNotDecodeLeavesAWorkingSilentDialog)
{
    DialogRun run([] { return RunSilentUpdateDialog(); }, [] { return g_pSilentUpdateDlg.Window(); });
    ASSERT_TRUE(run.Up());
    Repaint(run.Dialog());
    // Nothing is drawn where the picture would be.
    HDC dc = GetDC(run.Dialog());
    // The reference colour comes from a point outside the square sampled below, so the count does
    // not depend on the system's colours.
    const COLORREF background = GetPixel(dc, 2, 2);
    int drawn = 0;
    // A grid of 22 by 22 points, x from 15 to 78 and y from 10 to 73. A mark less than 3 pixels
    // across could slip between them.
    for (int y = 10; y < 74; y += 3)
        for (int x = 15; x < 79; x += 3)
            drawn += GetPixel(dc, x, y) != background;
    ReleaseDC(run.Dialog(), dc);
    EXPECT_EQ(0, drawn);
    SendMessageW(run.Item(IDC_RELAUNCH_AND_INSTALL), BM_CLICK, 0, 0);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(6, run.Result());
}

TEST_F(PlainResources, WithoutTheSidePictureTheStripIsPlainBlueAndTheVersionWithoutTheHostsStaysEmpty)
{
    std::wstring hostVersion;
    // Precondition for the question below: with a host version to read, its gap before the full
    // stop could not be expected.
    ASSERT_FALSE(CLibProxy::GetHostProductVersion(hostVersion));
    DialogRun run([] { return RunNewVersionDialog(L"about:blank"); }, [] { return g_pNewVersionDlg.Window(); });
    ASSERT_TRUE(run.Up());
    std::wstring question;
    // The dialog runs on another thread, so its text is read there and handed back through the
    // captured reference.
    ASSERT_TRUE(run.OnDialogThread([&] { question = g_pNewVersionDlg.Get()->Question().Text(); }));
    EXPECT_EQ(L"You are currently using version . Would you like to update the software now?", question);

    Repaint(run.Dialog());
    RECT client{};
    GetClientRect(run.Dialog(), &client);
    HDC dc = GetDC(run.Dialog());
    // Left edge, middle and last column of a strip 126 pixels wide, on every seventh row.
    for (int y = 0; y < client.bottom; y += 7) {
        EXPECT_EQ(RGB(7, 137, 230), GetPixel(dc, 0, y)) << y;
        EXPECT_EQ(RGB(7, 137, 230), GetPixel(dc, 63, y)) << y;
        EXPECT_EQ(RGB(7, 137, 230), GetPixel(dc, 125, y)) << y;
    }
    // Column 126 is the first one right of the strip.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc, 126, client.bottom - 1));
    ReleaseDC(run.Dialog(), dc);

    SendCloseRequestToNewVersionDialog();
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(2, run.Result());
}
