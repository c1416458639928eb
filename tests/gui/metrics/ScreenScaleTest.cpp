// The screen scale at the DPI the prefix's LogPixels gives. Each DPI is
// read by a child process started after the value was set, since a program
// keeps the DPI it started with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ScreenDpi.h"
#include "gui/metrics/DpiScale.h"

namespace {

const char kReportArgument[] = "--report-screen-scale";

// The child's side: what the kit makes of this screen.
int ReportScreenScale()
{
    g_dpiScale.EnsureInitialized();
    std::printf("%d %.17g %.17g\n", g_dpiScale.Percent(), g_dpiScale.ScaleX(), g_dpiScale.ScaleY());
    return 0;
}

struct Report {
    int percent = 0;
    double scaleX = 0;
    double scaleY = 0;
};

bool ParseReport(const std::string& text, Report& out)
{
    return std::sscanf(text.c_str(), "%d %lg %lg", &out.percent, &out.scaleX, &out.scaleY) == 3;
}

struct DpiCase {
    DWORD dpi;
    int percent;
};

const DpiCase kCases[] = {
    {72, 100},   // the percent is clamped, the scales are not
    {96, 100},  {97, 101},  {110, 114}, {120, 125},
    {144, 150}, {168, 175}, {192, 200},
};

}  // namespace

TEST(ScreenScale, FollowsTheScreensPixelsPerInch)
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
