// The screen scale at the DPI the prefix's LogPixels gives, and the side
// picture chosen for it. Each DPI is read by a child process started after
// the value was set, since a program keeps the DPI it started with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ScreenDpi.h"
#include "gui/images/PngElastic.h"
#include "gui/metrics/DpiScale.h"
#include "resources/resource_ids.h"

namespace {

const char kReportArgument[] = "--report-screen-scale";

// The child's side: what the kit makes of this screen.
int ReportScreenScale()
{
    g_dpiScale.EnsureInitialized();
    const int percent = g_dpiScale.Percent();
    const auto picture = corvane::gui::CPngElastic::SidePictureFor(percent);
    const auto image = corvane::gui::CPngElastic::CreateForDpi(percent);
    if (!image)
        return 2;
    std::printf("%d %.17g %.17g %u %ld %ld\n", percent, g_dpiScale.ScaleX(), g_dpiScale.ScaleY(),
                picture.resourceId, image->GetSize().cx, image->GetSize().cy);
    return 0;
}

struct Report {
    int percent = 0;
    double scaleX = 0;
    double scaleY = 0;
    unsigned picture = 0;
    long width = 0;
    long height = 0;
};

bool ParseReport(const std::string& text, Report& out)
{
    return std::sscanf(text.c_str(), "%d %lg %lg %u %ld %ld", &out.percent, &out.scaleX, &out.scaleY,
                       &out.picture, &out.width, &out.height) == 6;
}

struct DpiCase {
    DWORD dpi;
    int percent;
    unsigned picture;
    long width, height;
};

const DpiCase kCases[] = {
    {72, 100, IDB_SIDE_PANEL_100, 126, 350},  // the percent is clamped, the scales are not
    {96, 100, IDB_SIDE_PANEL_100, 126, 350},
    {97, 101, IDB_SIDE_PANEL_200, 127, 353},
    {110, 114, IDB_SIDE_PANEL_200, 143, 398},
    {120, 125, IDB_SIDE_PANEL_200, 157, 437},
    {144, 150, IDB_SIDE_PANEL_200, 189, 525},
    {168, 175, IDB_SIDE_PANEL_200, 220, 612},
    {192, 200, IDB_SIDE_PANEL_200, 252, 700},
};

}  // namespace

TEST(ScreenScale, FollowsTheScreensPixelsPerInchAndPicksThePicture)
{
    testenv::ScopedLogPixels logPixels;
    for (const DpiCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
        ASSERT_TRUE(logPixels.Set(c.dpi));
        std::string output;
        DWORD exitCode = 1;
        ASSERT_TRUE(testenv::RunThisProgram(L"--report-screen-scale", output, exitCode));
        ASSERT_EQ(0u, exitCode) << output;
        Report report;
        ASSERT_TRUE(ParseReport(output, report)) << output;
        EXPECT_EQ(c.percent, report.percent);
        EXPECT_DOUBLE_EQ(c.dpi / 96.0, report.scaleX);
        EXPECT_DOUBLE_EQ(c.dpi / 96.0, report.scaleY);
        EXPECT_EQ(c.picture, report.picture);
        EXPECT_EQ(c.width, report.width);
        EXPECT_EQ(c.height, report.height);
    }
}

TEST(ScreenScale, TakesZeroOrLessAsNinetySix)
{
    CDpiScale none;
    none.InitializeFrom(0, -120);
    EXPECT_TRUE(none.IsInitialized());
    EXPECT_EQ(100, none.Percent());
    EXPECT_EQ(1.0, none.ScaleX());
    EXPECT_EQ(1.0, none.ScaleY());

    // Each axis on its own: only the horizontal scale gives the percent.
    CDpiScale tall;
    tall.InitializeFrom(-1, 192);
    EXPECT_EQ(100, tall.Percent());
    EXPECT_EQ(1.0, tall.ScaleX());
    EXPECT_EQ(2.0, tall.ScaleY());
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kReportArgument) == 0)
        return ReportScreenScale();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
