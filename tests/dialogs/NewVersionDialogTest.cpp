// The new-version dialog as a check shows it: on a thread of its own, with
// g_settings. The choice each ending gives, one dialog at a time, the texts
// and their placeholders, the caption from the page's title (through a
// document of the test's own), the check box, and addresses it may not open.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "dialogs/NewVersionDialog.h"
#include "dialogs/UpdateDialogStop.h"
#include "engine/install/LibProxy.h"
#include "engine/host/StopState.h"
#include "engine/settings/LibSettings.h"
#include "include/VantrelUpdate.h"
#include "resources/resource_ids.h"
#include "tests/dialogs/ShowDialogCheckBox.h"
#include "tests/dialogs/UpdateDialogRun.h"
#include "tests/support/SettingsFixture.h"
#include "tests/support/WindowProbes.h"

using dialogtest::DialogRun;
using dialogtest::kBound;

using testenv::TextOf;

namespace {

// What the first function returns is what Result() later gives, so the tests compare it with the
// choice numbers. The address is captured by value, so the dialog's thread has a copy of its own
// and needs nothing from the caller's string.
class NewVersionRun : public DialogRun {
public:
    // `multithreaded`: the dialog's thread is in the multithreaded apartment.
    explicit NewVersionRun(const std::wstring& url = L"about:blank", bool multithreaded = false)
        : DialogRun(
              [url, multithreaded] {
                  if (!multithreaded)
                      return RunNewVersionDialog(url);
                  // COM fixes a thread's apartment at the first initialization, so this has to
                  // come before the dialog's code runs. The choice is kept in a local because
                  // CoUninitialize, which balances this call, may only follow once the dialog is
                  // gone.
                  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                  const int choice = RunNewVersionDialog(url);
                  CoUninitialize();
                  return choice;
              },
              [] { return g_pNewVersionDlg.Window(); })
    {
    }
    // The dialog's object, for its own thread.
    CNewVersionElasticDialog& Object() const { return *g_pNewVersionDlg.Get(); }
};

class NewVersionDialog : public SettingsFixture {
protected:
    // The version offered, 2.5, stays for every test of this file, and the headlines in kTexts
    // count on it. The product and the installed version are only a start: NewVersionTexts
    // replaces both before it opens its dialog.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        SetOffer(L"Vantrel Writer", L"2.5", L"2.4.1");
    }
};

enum class Ending { Button, Escape, CloseBox, CloseRequest, EnterOnTheCheckBox };

// `button` is read for Ending::Button alone and is 0 elsewhere. `choice` is the number the
// dialog's function returns: 0 update now, 1 on next launch, 2 remind later, 3 skip. Each way out
// that presses none of the four buttons counts as 2, so closing the dialog never starts an update
// or skips one.
struct EndingCase {
    const char* name;
    Ending ending;
    int button;
    int choice;
};

const EndingCase kEndings[] = {
    {"UpdateNow", Ending::Button, IDC_UPDATE_NOW, 0},
    {"OnNextLaunch", Ending::Button, IDC_ON_NEXT_LAUNCH, 1},
    {"RemindLater", Ending::Button, IDC_REMIND_LATER, 2},
    {"Skip", Ending::Button, IDC_SKIP, 3},
    {"Escape", Ending::Escape, 0, 2},
    {"CloseBox", Ending::CloseBox, 0, 2},
    {"CloseRequestFromAnotherThread", Ending::CloseRequest, 0, 2},
    {"EnterOnTheCheckBox", Ending::EnterOnTheCheckBox, 0, 2},
};

class NewVersionEndings : public NewVersionDialog, public ::testing::WithParamInterface<EndingCase> {};

}  // namespace

TEST_P(NewVersionEndings, GiveTheirChoice)
{
    const EndingCase& c = GetParam();
    NewVersionRun run;
    ASSERT_TRUE(run.Up());
    switch (c.ending) {
    case Ending::Button:
        // SendMessageW returns only after the dialog's thread has handled the click, but that
        // thread still has to leave the dialog. The results are therefore read after WaitEnded and
        // not here.
        SendMessageW(run.Item(c.button), BM_CLICK, 0, 0);
        break;
    case Ending::Escape:
        dialogtest::PressKey(run, VK_ESCAPE);
        break;
    case Ending::CloseBox:
        dialogtest::CloseBox(run.Dialog());
        break;
    case Ending::CloseRequest: {
        // As the stop routine sends it: bounded, answered at once.
        const ULONGLONG started = GetTickCount64();
        SendCloseRequestToNewVersionDialog();
        // Strictly less than the bound: a request that ran into its timeout would fail here even
        // if the dialog closed afterwards and gave the right choice.
        EXPECT_LT(GetTickCount64() - started, static_cast<ULONGLONG>(kDialogStopBound));
        break;
    }
    case Ending::EnterOnTheCheckBox:
        // SetFocus works only on windows of the calling thread's own message queue, so it has to
        // run on the dialog's thread. With the focus there, Enter must give 2 and not press
        // "Update now", which would give 0.
        run.OnDialogThread([&] { SetFocus(run.Item(IDC_NEWVER_AUTO_DOWNLOAD)); });
        dialogtest::PressKey(run, VK_RETURN);
        break;
    }
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(c.choice, run.Result());
    // The global holder must be empty again, object and window both, or the next dialog of this
    // process would find one still registered. The dialog's thread empties it, hence the check
    // after WaitEnded.
    EXPECT_EQ(nullptr, g_pNewVersionDlg.Get());
    EXPECT_EQ(nullptr, g_pNewVersionDlg.Window());
}

// The case's name becomes the end of the test's name, as in
// Ways/NewVersionEndings.GiveTheirChoice/Skip. GoogleTest takes only letters, digits and
// underscores there, and each name must be unique within the table.
INSTANTIATE_TEST_SUITE_P(Ways, NewVersionEndings, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

TEST_F(NewVersionDialog, OnlyOneIsUpAtATime)
{
    NewVersionRun first;
    ASSERT_TRUE(first.Up());
    // As a host asks while a check shows one (no OnUserChoice registered).
    const ULONGLONG started = GetTickCount64();
    // The refused call gives -1, which is none of the choices 0 to 3. The first dialog stays open
    // until the click further down, so returning within a second also shows that the call does not
    // wait for it to end.
    EXPECT_EQ(-1, Update_ShowUpdateDlg(testenv::TextVariant(L"about:blank")));
    EXPECT_LT(GetTickCount64() - started, 1000u);
    // The first is untouched and ends as usual.
    EXPECT_TRUE(IsWindowVisible(first.Dialog()));
    SendMessageW(first.Item(IDC_SKIP), BM_CLICK, 0, 0);
    ASSERT_TRUE(first.WaitEnded());
    EXPECT_EQ(3, first.Result());
}

TEST_F(NewVersionDialog, WorksWithAnEmptyPageAreaWhereTheBrowserCannotBeCreated)
{
    // A thread in the multithreaded apartment cannot host the browser.
    NewVersionRun run(L"about:blank", true);
    ASSERT_TRUE(run.Up());
    // Starts as a success, so the FAILED check below can pass only on a value really read from the
    // browser.
    HRESULT browser = S_OK;
    ASSERT_TRUE(run.OnDialogThread([&] { browser = CExplorer1::FromHandle(run.Item(IDC_BROWSER))->BrowserResult(); }));
    EXPECT_TRUE(FAILED(browser));
    EXPECT_TRUE(IsWindowVisible(run.Item(IDC_BROWSER)));
    SendMessageW(run.Item(IDC_UPDATE_NOW), BM_CLICK, 0, 0);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(0, run.Result());
}

TEST_F(NewVersionDialog, WhileAStopRunsNoneComesUpAndTheChoiceIsRemindLater)
{
    // Has to live through both checks. RunNewVersionDialog is called on the test's own thread
    // here, so a dialog that did come up would hold the test, with nothing left to close it.
    StopScope stopping;
    EXPECT_EQ(2, RunNewVersionDialog(L"about:blank"));
    EXPECT_EQ(nullptr, g_pNewVersionDlg.Get());
}

TEST_F(NewVersionDialog, IsOwnedByTheHostsWindow)
{
    HWND host = CreateWindowExW(0, L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, host);
    // Set before the run starts, because the owner has to be known when the dialog is created.
    g_settings.Set(&SettingsFields::m_pParentWnd, host);
    {
        // The inner block ends the run before the host window is checked again and destroyed.
        // While the dialog is up its owner is disabled; once it has ended the owner must take
        // input again.
        NewVersionRun run;
        ASSERT_TRUE(run.Up());
        EXPECT_EQ(host, GetWindow(run.Dialog(), GW_OWNER));
        EXPECT_FALSE(IsWindowEnabled(host));
        dialogtest::CloseBox(run.Dialog());
        ASSERT_TRUE(run.WaitEnded());
    }
    EXPECT_TRUE(IsWindowEnabled(host));
    // The setting is cleared before the window is destroyed, so g_settings never holds the handle
    // of a window that is gone.
    g_settings.Set(&SettingsFields::m_pParentWnd, HWND(nullptr));
    DestroyWindow(host);
}

namespace {

// A null `installed` is stored as an empty version, for which the dialog is expected to show the
// host's own. That version is known only at run time, so `question` is null too and the test
// builds the sentence itself.
struct TextsCase {
    const char* name;
    const wchar_t* lang;
    const wchar_t* product;
    const wchar_t* installed;  // null: the host's own version
    const wchar_t* headline;
    const wchar_t* question;   // null: with the host's version
    const wchar_t* buttons[4];
    const wchar_t* autoDownload;
};

const TextsCase kTexts[] = {
    {"English", L"1033", L"Vantrel Writer", L"2.4.1", L"New version 2.5 of Vantrel Writer is available.",
     L"You are currently using version 2.4.1. Would you like to update the software now?",
     {L"Update now", L"On next launch", L"Remind me later", L"Skip this update"},
     L"Automatically download updates in the future"},
    // "{product}" goes first, so a product name holding "{new_version}" has
    // it replaced too; "{old_version}" is not looked for in the headline.
    {"PlaceholdersInTheProductName", L"", L"X{new_version}{old_version}", L"2.4.1",
     L"New version 2.5 of X2.5{old_version} is available.",
     L"You are currently using version 2.4.1. Would you like to update the software now?",
     {L"Update now", L"On next launch", L"Remind me later", L"Skip this update"},
     L"Automatically download updates in the future"},
    {"EmptyProductAndTheHostsVersion", L"1033", L"", nullptr, L"New version 2.5 of  is available.", nullptr,
     {L"Update now", L"On next launch", L"Remind me later", L"Skip this update"},
     L"Automatically download updates in the future"},
    // The caption and the two texts exist in English only.
    {"Russian", L"1049", L"Vantrel Writer", L"2.4.1", L"New version 2.5 of Vantrel Writer is available.",
     L"You are currently using version 2.4.1. Would you like to update the software now?",
     {L"Обновить сейчас", L"При след. запуске", L"Напомнить позже", L"Пропустить"},
     L"Автоматически скачивать новые версии в будущем"},
};

class NewVersionTexts : public NewVersionDialog, public ::testing::WithParamInterface<TextsCase> {};

}  // namespace

TEST_P(NewVersionTexts, FillThePlaceholdersInTheConfiguredLanguage)
{
    const TextsCase& c = GetParam();
    // All three fields are changed before the dialog is created, since its texts are filled from
    // them.
    g_settings.Modify([&](SettingsFields& f) {
        f.lang = c.lang;
        f.ProductName = c.product;
        f.m_installedVersion = c.installed ? c.installed : L"";
    });
    std::wstring question = c.question ? c.question : L"";
    if (!c.question) {
        std::wstring hostVersion;
        ASSERT_TRUE(CLibProxy::GetHostProductVersion(hostVersion));
        // With an empty version the expected sentence would read "version ." and would match a
        // dialog that had found no version either.
        ASSERT_FALSE(hostVersion.empty());
        question = L"You are currently using version " + hostVersion + L". Would you like to update the software now?";
    }
    NewVersionRun run;
    ASSERT_TRUE(run.Up());
    std::wstring headline;
    std::wstring shownQuestion;
    // The texts are copied into locals on the dialog's thread and compared on the test's, after
    // the call has returned.
    ASSERT_TRUE(run.OnDialogThread([&] {
        headline = run.Object().Headline().Text();
        shownQuestion = run.Object().Question().Text();
    }));
    EXPECT_EQ(c.headline, headline);
    EXPECT_EQ(question, shownQuestion);
    EXPECT_EQ(L"Software update", TextOf(run.Dialog()));
    // Same order as `buttons` in TextsCase, since both are walked with one index.
    const int ids[] = {IDC_UPDATE_NOW, IDC_ON_NEXT_LAUNCH, IDC_REMIND_LATER, IDC_SKIP};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.buttons[i], TextOf(run.Item(ids[i])));
    EXPECT_EQ(c.autoDownload, TextOf(run.Item(IDC_NEWVER_AUTO_DOWNLOAD)));
    dialogtest::CloseBox(run.Dialog());
    ASSERT_TRUE(run.WaitEnded());
}

INSTANTIATE_TEST_SUITE_P(Languages, NewVersionTexts, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextsCase>& info) { return info.param.name; });

namespace {

// A document of the test's own: an IDispatch whose "title" property gives
// what the case says (or that has no such property).
class FakeDocument : public IDispatch {
public:
    // Missing fails at the name lookup, Fails passes the lookup and then fails at the read, Null
    // reads as VT_NULL, and Text gives the string, which may be empty.
    enum class Title { Missing, Null, Text, Fails };
    FakeDocument(Title kind, std::wstring text) : m_kind(kind), m_text(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    // Counts but never deletes, because the object lives on the test's stack. The count starts at
    // 1 for the test itself, so it is back at 1 exactly when each AddRef has had its Release.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (m_kind == Title::Missing || count != 1 || lstrcmpiW(names[0], L"title") != 0)
            return DISP_E_UNKNOWNNAME;
        ids[0] = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                     UINT*) override
    {
        if (id != 1 || !(flags & DISPATCH_PROPERTYGET) || !result)
            return DISP_E_MEMBERNOTFOUND;
        if (m_kind == Title::Fails)
            return E_FAIL;
        // Initialized and not cleared, as the caller's VARIANT may hold anything before the call.
        // The string set below then belongs to the caller, who frees it.
        VariantInit(result);
        if (m_kind == Title::Null) {
            result->vt = VT_NULL;
            return S_OK;
        }
        result->vt = VT_BSTR;
        // Allocated by length, so an empty title is a real BSTR of length 0, a different case from
        // the VT_NULL above.
        result->bstrVal = SysAllocStringLen(m_text.data(), static_cast<UINT>(m_text.size()));
        return S_OK;
    }
    LONG References() const { return m_refs; }

private:
    LONG m_refs = 1;
    Title m_kind;
    std::wstring m_text;
};

struct CaptionCase {
    const char* name;
    bool document;  // false: the browser has no document
    FakeDocument::Title kind;
    std::wstring title;
    std::wstring caption;
};

// 15 characters and 200 more, 215 in all. The caption expected is "Releasenotes", 12 characters,
// and 116 of the x, which makes 128. Cutting to 128 before dropping the tab, return and line feed
// would leave only 125. It stands above kCaptions because objects of one file are initialized in
// the order of their definitions.
const std::wstring kLongTitle = std::wstring(L"Release\tnotes\r\n") + std::wstring(200, L'x');

const CaptionCase kCaptions[] = {
    {"NoDocument", false, FakeDocument::Title::Text, L"", L"Software update"},
    {"NoTitleProperty", true, FakeDocument::Title::Missing, L"", L"Software update"},
    {"TitleQueryFails", true, FakeDocument::Title::Fails, L"", L"Software update"},
    {"NullTitle", true, FakeDocument::Title::Null, L"", L"Software update"},
    {"EmptyTitle", true, FakeDocument::Title::Text, L"", L"Software update"},
    {"Title", true, FakeDocument::Title::Text, L"What's new in 2.5", L"What's new in 2.5"},
    {"LongTitleWithControlCharacters", true, FakeDocument::Title::Text, kLongTitle,
     (L"Releasenotes" + std::wstring(200, L'x')).substr(0, 128)},
};

class NewVersionCaption : public NewVersionDialog, public ::testing::WithParamInterface<CaptionCase> {};

}  // namespace

TEST_P(NewVersionCaption, ComesFromThePagesTitleWhenItHasOne)
{
    const CaptionCase& c = GetParam();
    NewVersionRun run;
    ASSERT_TRUE(run.Up());
    FakeDocument document(c.kind, c.title);
    ASSERT_TRUE(run.OnDialogThread([&] {
        CExplorer1* browser = CExplorer1::FromHandle(run.Item(IDC_BROWSER));
        // A failure here leaves only the lambda: the test is marked failed, but the checks after
        // the call may still run.
        ASSERT_NE(nullptr, browser);
        // Hands the event over directly, so no page has to load from this address and the title
        // comes from the FakeDocument alone.
        browser->DeliverDocumentComplete(c.document ? &document : nullptr, L"https://localhost/whatsnew.html");
    }));
    EXPECT_EQ(c.caption, TextOf(run.Dialog()));
    // The dialog keeps no reference to the document.
    EXPECT_EQ(1, document.References());
    dialogtest::CloseBox(run.Dialog());
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(2, run.Result());
}

INSTANTIATE_TEST_SUITE_P(Titles, NewVersionCaption, ::testing::ValuesIn(kCaptions),
                         [](const ::testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

namespace {

class NewVersionCheckBox : public NewVersionDialog,
                           public ::testing::WithParamInterface<dialogtest::CheckBoxCase> {};

}  // namespace

TEST_P(NewVersionCheckBox, WritesTheSettingAtEveryClickAlsoWhenTheDialogIsCancelled)
{
    // Despite its name, isShowNewVersionDlg is the setting tied here to the automatic download
    // check box. It is set before the dialog opens, so that the box starts from the case's value.
    g_settings.Set(&SettingsFields::isShowNewVersionDlg, GetParam().before);
    NewVersionRun run;
    dialogtest::ExpectClicksChangeTheSetting(run, IDC_NEWVER_AUTO_DOWNLOAD, GetParam(), settingsPath);
}

INSTANTIATE_TEST_SUITE_P(Clicks, NewVersionCheckBox, ::testing::ValuesIn(dialogtest::kCheckBoxCases));

namespace {

// The dialogs of this process that are shown.
int ProcessDialogs()
{
    return testenv::ProcessDialogs(true);
}

std::wstring HttpsPage()
{
    // Called when GoogleTest registers the parameterized tests, before any SetUp runs, so the port
    // must be available by then.
    return L"https://localhost:" + std::to_wstring(testenv::Port(L"VT_HTTPS_PORT")) + L"/f/demo/whatsnew.html";
}

class NewVersionAddresses : public NewVersionDialog, public ::testing::WithParamInterface<std::wstring> {};

}  // namespace

// The browser refuses what is not a web page before anything loads (its own
// tests go through every kind); here the dialog around it: it opens, shows
// no box of its own or the browser's, and ends as usual, also for a web page
// that this Wine cannot render.
TEST_P(NewVersionAddresses, LeaveADialogThatOpensAndEndsAsUsual)
{
    NewVersionRun run(GetParam());
    ASSERT_TRUE(run.Up());
    // Time for a navigation to fail, as it does here.
    Sleep(500);
    // Exactly one: the update dialog itself. A message box from a refused or failed navigation
    // would make it two.
    EXPECT_EQ(1, ProcessDialogs());
    SendMessageW(run.Item(IDC_ON_NEXT_LAUNCH), BM_CLICK, 0, 0);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(1, run.Result());
}

INSTANTIATE_TEST_SUITE_P(Urls, NewVersionAddresses,
                         ::testing::Values(L"file:///C:/windows/win.ini", L"javascript:alert(1)",
                                           L"res://shdoclvw.dll/about.htm", L"\\\\host\\share\\page.html",
                                           L"C:\\windows\\win.ini", L"", HttpsPage()));
