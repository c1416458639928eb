// Update_Init and Update_Close: argument checks, what the last run left,
// and the final save.
#include <windows.h>

#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "engine/settings/DataFolder.h"
#include "engine/settings/LibSettings.h"
#include "resources/version.h"

using testenv::TextVariant;

namespace {

const wchar_t kManifestUrl[] = L"http://localhost/f/manifest.xml";

// Builds the Settings.xml element that holds the next check time. An all-zero SYSTEMTIME comes out
// as eight zeros, which is how the never-stamped case reaches the file.
std::string TimeElement(const SYSTEMTIME& t)
{
    // Large enough for the fixed markup plus eight WORD values of at most five digits each;
    // snprintf would cut a longer text short and leave the XML broken.
    char text[512];
    snprintf(text, sizeof text,
             "<m_timerUpdateVal><Day>%u</Day><DayOfWeek>%u</DayOfWeek><Hour>%u</Hour>"
             "<Milliseconds>%u</Milliseconds><Minute>%u</Minute><Month>%u</Month><Second>%u</Second>"
             "<Year>%u</Year></m_timerUpdateVal>",
             t.wDay, t.wDayOfWeek, t.wHour, t.wMilliseconds, t.wMinute, t.wMonth, t.wSecond, t.wYear);
    return text;
}

// The current UTC time moved by `seconds`, which may be negative. The sum is made on a FILETIME so
// that it carries correctly over midnight, month and year ends.
SYSTEMTIME ShiftedNow(LONGLONG seconds, WORD milliseconds)
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME file;
    SystemTimeToFileTime(&now, &file);
    // The two halves are joined into one 64-bit count of 100 ns ticks, 10,000,000 to the second:
    // -3600 takes off 36,000,000,000.
    ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
    ticks.QuadPart += seconds * 10000000LL;
    file.dwLowDateTime = ticks.LowPart;
    file.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME out;
    FileTimeToSystemTime(&file, &out);
    // Replaced after the shift, so the result stays in the second reached. With 0 seconds and 999,
    // a now of 10:00:00.200 gives 10:00:00.999: later than now, yet in the same second.
    out.wMilliseconds = milliseconds;
    return out;
}

}  // namespace

using LifecycleTest = SettingsFixture;

TEST_F(LifecycleTest, ArgumentsOfAnotherTypeAreRefusedAndCleared)
{
    WriteSettings("<ProductName>FromFile</ProductName>");
    // A marker: together with the product name in the file, it shows below that a refused call
    // neither stored a version nor loaded the settings.
    g_settings.Set(&SettingsFields::m_installedVersion, WString(L"before"));

    struct Case {
        bool badUrl;
        VARTYPE type;
    } cases[] = {{true, VT_EMPTY}, {true, VT_I4}, {false, VT_I4}, {false, VT_UNKNOWN}, {true, VT_UNKNOWN},
                 {false, VT_BSTR | VT_BYREF}};
    for (const Case& c : cases) {
        // Made afresh for each case. Only the VT_UNKNOWN cases hand it over, so only there does
        // the count below prove that the refused VARIANT let go of its reference.
        testenv::CountingUnknown object;
        VARIANT bad;
        VariantInit(&bad);
        if (c.type == VT_UNKNOWN) {
            bad = object.Holder();
        } else if (c.type == (VT_BSTR | VT_BYREF)) {
            // A VT_BYREF VARIANT does not own the string it points to, and clearing it does not
            // free it, so one string serves every pass.
            static BSTR text = SysAllocString(L"1.0");
            bad.vt = c.type;
            bad.pbstrVal = &text;
        } else {
            bad.vt = c.type;
        }
        // The other argument is valid each time, so -1 can only come from the bad one.
        const int result = c.badUrl ? Update_Init(bad, TextVariant(L"1.0")) : Update_Init(TextVariant(kManifestUrl), bad);
        EXPECT_EQ(-1, result) << "type " << c.type;
        EXPECT_EQ(1, object.References()) << "the refused VARIANT was not cleared";
    }
    EXPECT_TRUE(g_settings.GetProductName().empty()) << "Settings.xml was read";
    EXPECT_EQ(L"before", g_settings.Get(&SettingsFields::m_installedVersion));
}

TEST_F(LifecycleTest, AValidCallLoadsTheSettingsAndStoresTheVersion)
{
    WriteSettings("<ProductName>FromFile</ProductName><UserID>FILE-ID</UserID>");
    EXPECT_EQ(0, Update_Init(TextVariant(kManifestUrl), TextVariant(L"2.5.1")));
    EXPECT_EQ(L"FromFile", g_settings.GetProductName());
    EXPECT_EQ(L"FILE-ID", g_settings.Get(&SettingsFields::UserID));
    EXPECT_EQ(L"2.5.1", g_settings.Get(&SettingsFields::m_installedVersion));

    // A NULL BSTR is the empty version: the host's product version, which
    // for this program is the library's own (it carries the library's
    // version information).
    VARIANT nullVersion;
    VariantInit(&nullVersion);
    nullVersion.vt = VT_BSTR;
    nullVersion.bstrVal = nullptr;
    // Differs from both the version stored above and the expected one, so a call that stored
    // nothing would show.
    g_settings.Set(&SettingsFields::m_installedVersion, WString(L"old"));
    Update_Init(TextVariant(kManifestUrl), nullVersion);
    EXPECT_EQ(testenv::FromUtf8(VANTREL_VERSION_TEXT), g_settings.Get(&SettingsFields::m_installedVersion));
}

struct ReminderCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    int frequency;      // stored in memory; the file holds it when it is 0..4
    bool timeIsZero;    // the next check time was never stamped
    LONGLONG seconds;   // else: the next check time relative to now
    WORD milliseconds;
    // What manualCheckLater must be after Update_Init; it is always set beforehand.
    bool stillPending;
};

class PendingReminder : public SettingsFixture, public ::testing::WithParamInterface<ReminderCase> {};

// In the cases below the reminder survives only under Daily and Weekly, with a next check time
// that is ahead or all zero. A time already reached drops it, as do On launch, No and values
// outside 0..4, even with the time an hour ahead.
TEST_P(PendingReminder, IsResolvedByTheCheckFrequency)
{
    const ReminderCase& c = GetParam();
    const SYSTEMTIME next = c.timeIsZero ? SYSTEMTIME{} : ShiftedNow(c.seconds, c.milliseconds);
    std::string children = "<manualCheckLater>1</manualCheckLater>" + TimeElement(next);
    if (c.frequency >= CHECK_NO && c.frequency <= CHECK_MONTHLY)
        children += "<timerUpdate>" + std::to_string(c.frequency) + "</timerUpdate>";
    else
        g_settings.Set(&SettingsFields::timerUpdate, c.frequency);  // as a setter could leave it
    WriteSettings(children);

    EXPECT_EQ(0, Update_Init(TextVariant(kManifestUrl), TextVariant(L"1.0")));
    EXPECT_EQ(c.stillPending, g_settings.Get(&SettingsFields::manualCheckLater));
    // Dropping the reminder must not alter the frequency, not even one that is out of range.
    EXPECT_EQ(c.frequency, g_settings.Get(&SettingsFields::timerUpdate));
}

// The Daily pair pins the comparison to whole seconds: 999 ms in the current second counts as
// reached. Two seconds ahead with 0 ms leaves between one and two seconds, within which
// Update_Init has to make its comparison.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, PendingReminder,
    ::testing::Values(ReminderCase{"OnLaunch", CHECK_ON_LAUNCH, false, 3600, 0, false},
                      ReminderCase{"DailySameSecond", CHECK_DAILY, false, 0, 999, false},
                      ReminderCase{"DailyTwoSecondsAhead", CHECK_DAILY, false, 2, 0, true},
                      ReminderCase{"DailyADayAgo", CHECK_DAILY, false, -86400, 0, false},
                      ReminderCase{"WeeklyNeverStamped", CHECK_WEEKLY, true, 0, 0, true},
                      ReminderCase{"WeeklyInAWeek", CHECK_WEEKLY, false, 7 * 86400, 0, true},
                      ReminderCase{"MonthlyAnHourAgo", CHECK_MONTHLY, false, -3600, 0, false},
                      ReminderCase{"No", CHECK_NO, false, 3600, 0, false},
                      ReminderCase{"SevenFromASetter", 7, false, 3600, 0, false},
                      ReminderCase{"NegativeFromASetter", -1, true, 0, 0, false}),
    [](const ::testing::TestParamInfo<ReminderCase>& info) { return info.param.name; });

TEST_F(LifecycleTest, NoReminderPendingChangesNothing)
{
    WriteSettings("<manualCheckLater>0</manualCheckLater><timerUpdate>2</timerUpdate>");
    EXPECT_EQ(0, Update_Init(TextVariant(kManifestUrl), TextVariant(L"1.0")));
    EXPECT_FALSE(g_settings.Get(&SettingsFields::manualCheckLater));
}

TEST_F(LifecycleTest, CloseWritesTheSettingsAndReportsTheWrite)
{
    EXPECT_EQ(0, Update_Init(TextVariant(kManifestUrl), TextVariant(L"1.0")));
    // Set in memory after Update_Init, so its presence in the file can only come from the close.
    g_settings.Set(&SettingsFields::ProductName, WString(L"Closing Product"));
    EXPECT_EQ(S_OK, Update_Close());
    EXPECT_NE(std::string::npos, testenv::ReadBytes(settingsPath).find("<ProductName>Closing Product</ProductName>"));

    // The folder `missing` does not exist, so the file cannot be created and the close has to
    // return the failure.
    g_settings.Set(&SettingsFields::m_settingsPath, testenv::DataFolder() + L"\\missing\\Settings.xml");
    const HRESULT failed = Update_Close();
    EXPECT_TRUE(FAILED(failed)) << std::hex << failed;
}

// Uses no fixture and calls no Update_Init: the folder has to be there from loading alone.
TEST(DataFolder, IsCreatedWhenTheLibraryLoadsAndNamedAfterTheHost)
{
    // The folder ends in this program's own file name, extension included.
    const std::wstring folder = testenv::DataFolder();
    EXPECT_NE(std::wstring::npos, folder.find(L"\\Vantrel\\lifecycle_test.exe"));
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // Must come before the directory test: INVALID_FILE_ATTRIBUTES has every bit set and would
    // pass it.
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(folder + L"\\Settings.xml", DataFilePath(L"Settings.xml"));
}
