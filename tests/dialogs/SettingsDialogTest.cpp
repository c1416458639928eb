// The settings dialog through Update_ShowConfigDlg, on a host thread of the
// test's own, driven from the test's thread as a user would: the values it
// shows, the proxy-type rules, what Save, Enter, Cancel, Esc and the close
// box store, its owner, a second call while it is open, the texts in four
// languages, the masked password, and the schedule after a new frequency.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WindowImage.h"
#include "dialogs/LibSettingsDlg.h"
#include "engine/host/ParentWindow.h"
#include "engine/host/StopState.h"
#include "engine/schedule/Clock.h"
#include "engine/schedule/Schedule.h"
#include "engine/schedule/ScheduledCheckStart.h"
#include "engine/schedule/UpdateTimer.h"
#include "include/VantrelUpdate.h"
#include "resources/resource_ids.h"
#include "tests/support/WindowProbes.h"

using testenv::TextOf;

namespace {

const DWORD kBound = 10000;  // the longest any step may take

const wchar_t kPassword[] = L"Pa55-w0rd!";

// Handles what reaches the test's thread (messages sent to its windows, such
// as the owner being disabled) for up to `milliseconds`, or until `handle`
// is signalled. True when it was.
bool PumpUntil(HANDLE handle, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        const DWORD waited = GetTickCount() - start;
        if (waited >= milliseconds)
            return handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
        const DWORD woke =
            MsgWaitForMultipleObjects(handle ? 1 : 0, &handle, FALSE, milliseconds - waited, QS_ALLINPUT);
        if (handle && woke == WAIT_OBJECT_0)
            return true;
    }
}

// A thread of the "host": runs `body` (which shows the dialog) and pumps
// nothing else.
class HostThread {
public:
    explicit HostThread(std::function<void()> body) : m_body(std::move(body))
    {
        m_handle = CreateThread(nullptr, 0, &HostThread::Run, this, 0, &m_id);
    }
    ~HostThread()
    {
        if (m_handle) {
            PumpUntil(m_handle, kBound);
            CloseHandle(m_handle);
        }
    }
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    DWORD Id() const { return m_id; }
    bool Ended(DWORD milliseconds = kBound) const
    {
        return m_handle && PumpUntil(m_handle, milliseconds);
    }

private:
    static DWORD WINAPI Run(void* parameter)
    {
        static_cast<HostThread*>(parameter)->m_body();
        return 0;
    }

    std::function<void()> m_body;
    HANDLE m_handle = nullptr;
    DWORD m_id = 0;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM out)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
    return TRUE;
}

// The visible dialog windows (class "#32770") of one thread.
std::vector<HWND> DialogsOf(DWORD threadId)
{
    std::vector<HWND> found;
    EnumThreadWindows(threadId, &CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A host window that calls Update_ShowConfigDlg again when it receives
// kCallAgain, recording how long the call took and how many dialogs its
// thread showed meanwhile.
const UINT kCallAgain = WM_APP + 7;
DWORD g_nestedCallMs = 0;
size_t g_nestedDialogsSeen = 0;

LRESULT CALLBACK CallingAgainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCallAgain) {
        const DWORD start = GetTickCount();
        Update_ShowConfigDlg();
        g_nestedDialogsSeen = DialogsOf(GetCurrentThreadId()).size();
        g_nestedCallMs = GetTickCount() - start;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<std::wstring> ListItems(HWND combo)
{
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// One showing of the dialog: Update_ShowConfigDlg on a host thread, after
// `prepare` (run there first, e.g. to make the host's own windows).
class Showing {
public:
    explicit Showing(std::function<void()> prepare = nullptr)
        : m_host([prepare] {
              if (prepare)
                  prepare();
              Update_ShowConfigDlg();
              // The host's windows made by `prepare` go with its thread.
          })
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kBound && !m_host.Ended(0)) {
            std::vector<HWND> dialogs = DialogsOf(m_host.Id());
            if (!dialogs.empty() && GetDlgItem(dialogs[0], IDC_PROXY_TYPE)) {
                m_dialog = dialogs[0];
                break;
            }
            PumpUntil(nullptr, 10);
        }
    }

    // A dialog a failed test left open is cancelled, so the next showing
    // is not refused.
    ~Showing()
    {
        if (!m_host.Ended(0) && m_dialog)
            PostMessageW(m_dialog, WM_CLOSE, 0, 0);
    }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;

    HWND Dialog() const { return m_dialog; }
    DWORD HostThreadId() const { return m_host.Id(); }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    std::wstring Text(int id) const { return TextOf(Item(id)); }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    int Selected(int id) const { return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
    HWND Focus() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(m_host.Id(), &info) ? info.hwndFocus : nullptr;
    }

    // What the user does.
    void ChooseProxy(int index) const { Choose(IDC_PROXY_TYPE, index); }
    void ChooseFrequency(int index) const { Choose(IDC_CHECK_FREQUENCY, index); }
    void Type(int id, const std::wstring& text) const
    {
        SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    void SetCheck(int id, bool checked) const
    {
        SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
    void MoveFocus(int id) const { SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE); }
    // A key pressed while control `id` has the focus, through the dialog's
    // message loop.
    void PressKey(int id, WPARAM key) const
    {
        MoveFocus(id);
        PostMessageW(Item(id), WM_KEYDOWN, key, 1);
        PostMessageW(Item(id), WM_KEYUP, key, 0xC0000001);
    }
    void CloseBox() const { PostMessageW(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

    // The host's call returned (the dialog ended).
    bool Ended(DWORD milliseconds = kBound) const { return m_host.Ended(milliseconds); }

private:
    void Choose(int id, int index) const
    {
        SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
    }

    HostThread m_host;
    HWND m_dialog = nullptr;
};

// Starts a command of the X server's machine (a Unix program, through the
// shell). Wine gives no handle to wait on for such a process: the caller
// waits for what the command does.
bool RunOnXServer(const std::wstring& command)
{
    std::wstring line = L"/bin/sh -c \"" + command + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    return true;
}

bool WaitFor(const std::function<bool()>& condition)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBound; PumpUntil(nullptr, 20)) {
        if (condition())
            return true;
    }
    return condition();
}

SYSTEMTIME g_fixedNow{};
SYSTEMTIME FixedNow()
{
    return g_fixedNow;
}

ULONGLONG Ticks(const SYSTEMTIME& time)
{
    ULONGLONG ticks = 0;
    EXPECT_TRUE(ToTicks(time, ticks));
    return ticks;
}

std::shared_ptr<platform::WorkerThread> NoCheck()
{
    return nullptr;
}

class SettingsDialogTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        StopSchedule();
        DetachParentWindow();
        m_previousStart = SetScheduledCheckStart(&NoCheck);
        // A year ahead, so an armed timer waits through the test.
        GetSystemTime(&g_fixedNow);
        g_fixedNow.wYear += 1;
        g_fixedNow.wMilliseconds = 0;
        if (g_fixedNow.wMonth == 2 && g_fixedNow.wDay == 29)
            g_fixedNow.wDay = 28;
        SetScheduleClock(&FixedNow);
    }
    void TearDown() override
    {
        StopSchedule();
        DetachParentWindow();
        SetScheduleClock(nullptr);
        SetScheduledCheckStart(m_previousStart);
        SettingsFixture::TearDown();
    }

    static void StoreProxy(int type, const std::wstring& ip, const std::wstring& port, const std::wstring& login,
                           const std::wstring& password)
    {
        g_settings.Modify([&](SettingsFields& f) {
            f.proxy.Type = type;
            f.proxy.Ip = ip;
            f.proxy.Port = port;
            f.proxy.Login = login;
            f.proxy.Pass = password;
        });
    }
    static void ExpectProxy(int type, const std::wstring& ip, const std::wstring& port, const std::wstring& login,
                            const std::wstring& password)
    {
        const ProxySettings proxy = g_settings.Get(&SettingsFields::proxy);
        EXPECT_EQ(type, proxy.Type);
        EXPECT_EQ(ip, proxy.Ip);
        EXPECT_EQ(port, proxy.Port);
        EXPECT_EQ(login, proxy.Login);
        EXPECT_EQ(password, proxy.Pass);
    }

    ScheduledCheckStart m_previousStart = nullptr;
};

}  // namespace

// What the dialog shows for the stored values, and how the proxy type
// refills and enables the four edits.
TEST_F(SettingsDialogTest, ProxyTypeDecidesWhatTheEditsShow)
{
    StoreProxy(PROXY_NONE, L"proxy.example", L"3128", L"user", kPassword);
    Showing showing;
    ASSERT_TRUE(showing.Dialog());
    const int edits[] = {IDC_PROXY_IP, IDC_PROXY_PORT, IDC_PROXY_LOGIN, IDC_PROXY_PASSWORD};

    // Type "NO": four empty, disabled edits; the focus on the type list.
    EXPECT_EQ(PROXY_NONE, showing.Selected(IDC_PROXY_TYPE));
    for (int id : edits) {
        EXPECT_EQ(L"", showing.Text(id)) << id;
        EXPECT_FALSE(showing.Enabled(id)) << id;
    }
    EXPECT_EQ(showing.Item(IDC_PROXY_TYPE), showing.Focus());

    // HTTP: filled from the settings, enabled.
    showing.ChooseProxy(PROXY_HTTP);
    EXPECT_EQ(L"proxy.example", showing.Text(IDC_PROXY_IP));
    EXPECT_EQ(L"3128", showing.Text(IDC_PROXY_PORT));
    EXPECT_EQ(L"user", showing.Text(IDC_PROXY_LOGIN));
    EXPECT_EQ(kPassword, showing.Text(IDC_PROXY_PASSWORD));
    for (int id : edits)
        EXPECT_TRUE(showing.Enabled(id)) << id;
    // A picture of it for people to look at (scripts/screenshots.sh).
    RedrawWindow(showing.Dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    PumpUntil(nullptr, 300);  // the dialog's thread paints it meanwhile
    testenv::SaveWindowImage(showing.Dialog(), L"settings-dialog-96dpi.bmp");

    // What the user typed goes when the type changes: HTTPS brings back the
    // stored address.
    showing.Type(IDC_PROXY_IP, L"typed.example");
    showing.ChooseProxy(PROXY_HTTPS);
    EXPECT_EQ(L"proxy.example", showing.Text(IDC_PROXY_IP));
    EXPECT_TRUE(showing.Enabled(IDC_PROXY_PASSWORD));

    // SOCKS4: address, port and login stay; the password is emptied and
    // disabled, and saving stores it empty.
    showing.ChooseProxy(PROXY_SOCKS4);
    EXPECT_EQ(L"proxy.example", showing.Text(IDC_PROXY_IP));
    EXPECT_TRUE(showing.Enabled(IDC_PROXY_LOGIN));
    EXPECT_EQ(L"", showing.Text(IDC_PROXY_PASSWORD));
    EXPECT_FALSE(showing.Enabled(IDC_PROXY_PASSWORD));
    showing.Click(IDC_SAVE);
    ASSERT_TRUE(showing.Ended());
    ExpectProxy(PROXY_SOCKS4, L"proxy.example", L"3128", L"user", L"");
}

// With a proxy stored, the address edit has the focus; saving with "NO"
// stores type 0 and four empty texts.
TEST_F(SettingsDialogTest, SavingNoProxyEmptiesTheStoredOne)
{
    StoreProxy(PROXY_HTTP, L"proxy.example", L"8080", L"user", kPassword);
    Showing showing;
    ASSERT_TRUE(showing.Dialog());
    EXPECT_EQ(showing.Item(IDC_PROXY_IP), showing.Focus());
    showing.ChooseProxy(PROXY_NONE);
    showing.Click(IDC_SAVE);
    ASSERT_TRUE(showing.Ended());
    ExpectProxy(PROXY_NONE, L"", L"", L"", L"");
}

// Save stores every field the user can change; the check boxes the template
// hides keep what the settings hold, even when the host changed them while
// the dialog was open.
TEST_F(SettingsDialogTest, SaveStoresEachShownFieldAndLeavesTheHiddenBoxes)
{
    StoreProxy(PROXY_NONE, L"", L"", L"", L"");
    g_settings.Modify([](SettingsFields& f) {
        f.timerUpdate = CHECK_ON_LAUNCH;
        f.isShowNewVersionDlg = false;
        f.HowToInstallGUI = true;
        f.isSendStats = true;
        f.isEraseSkippedVer = false;
    });
    Showing showing;
    ASSERT_TRUE(showing.Dialog());
    EXPECT_FALSE(IsWindowVisible(showing.Item(IDC_SEND_STATS)));
    EXPECT_FALSE(IsWindowVisible(showing.Item(IDC_ERASE_SKIPPED)));
    EXPECT_EQ(BST_CHECKED, SendMessageW(showing.Item(IDC_SEND_STATS), BM_GETCHECK, 0, 0));

    showing.ChooseProxy(PROXY_HTTPS);
    showing.Type(IDC_PROXY_IP, L"10.0.0.1");
    showing.Type(IDC_PROXY_PORT, L"");  // stored as typed, empty
    showing.Type(IDC_PROXY_LOGIN, L"Zoë");
    showing.Type(IDC_PROXY_PASSWORD, kPassword);
    showing.ChooseFrequency(CHECK_NO);
    showing.SetCheck(IDC_AUTO_DOWNLOAD, true);
    showing.SetCheck(IDC_ALWAYS_SHOW_WIZARD, false);
    showing.SetCheck(IDC_ERASE_SKIPPED, true);
    VARIANT noStats = testenv::IntVariant(0, VT_BOOL);
    ASSERT_TRUE(Update_SetSendStats(noStats));
    showing.Click(IDC_SAVE);
    ASSERT_TRUE(showing.Ended());

    ExpectProxy(PROXY_HTTPS, L"10.0.0.1", L"", L"Zoë", kPassword);
    const SettingsFields f = g_settings.Snapshot();
    EXPECT_EQ(CHECK_NO, f.timerUpdate);
    EXPECT_TRUE(f.isShowNewVersionDlg);
    EXPECT_FALSE(f.HowToInstallGUI);
    EXPECT_FALSE(f.isSendStats) << "the host's change was undone";
    EXPECT_FALSE(f.isEraseSkippedVer) << "a hidden box was written back";
}

// A stored proxy type or frequency the lists do not know selects nothing,
// leaves the edits filled and enabled, and survives Save unchanged.
TEST_F(SettingsDialogTest, UnknownTypeAndFrequencySelectNothingAndStay)
{
    StoreProxy(7, L"proxy.example", L"1080", L"user", kPassword);
    g_settings.Set(&SettingsFields::timerUpdate, 9);
    Showing showing;
    ASSERT_TRUE(showing.Dialog());
    EXPECT_EQ(CB_ERR, showing.Selected(IDC_PROXY_TYPE));
    EXPECT_EQ(CB_ERR, showing.Selected(IDC_CHECK_FREQUENCY));
    EXPECT_EQ(L"proxy.example", showing.Text(IDC_PROXY_IP));
    EXPECT_TRUE(showing.Enabled(IDC_PROXY_PASSWORD));
    showing.Type(IDC_PROXY_LOGIN, L"other");
    showing.Click(IDC_SAVE);
    ASSERT_TRUE(showing.Ended());
    ExpectProxy(7, L"proxy.example", L"1080", L"other", kPassword);
    EXPECT_EQ(9, g_settings.Get(&SettingsFields::timerUpdate));
}

// Every way of ending the dialog: which store what was changed, which
// store nothing.
TEST_F(SettingsDialogTest, EndingKeysAndButtons)
{
    struct Case {
        const char* name;
        std::function<void(const Showing&)> end;
        bool stores;
    } cases[] = {
        {"Save button", [](const Showing& s) { s.Click(IDC_SAVE); }, true},
        {"Enter in the address edit", [](const Showing& s) { s.PressKey(IDC_PROXY_IP, VK_RETURN); }, true},
        {"Enter in the frequency list", [](const Showing& s) { s.PressKey(IDC_CHECK_FREQUENCY, VK_RETURN); }, true},
        {"Enter on the Save button", [](const Showing& s) { s.PressKey(IDC_SAVE, VK_RETURN); }, true},
        {"Cancel button", [](const Showing& s) { s.Click(IDC_SETTINGS_CANCEL); }, false},
        {"Enter on the Cancel button", [](const Showing& s) { s.PressKey(IDC_SETTINGS_CANCEL, VK_RETURN); },
         false},
        {"Esc", [](const Showing& s) { s.PressKey(IDC_PROXY_LOGIN, VK_ESCAPE); }, false},
        {"close box", [](const Showing& s) { s.CloseBox(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreProxy(PROXY_HTTP, L"old.example", L"80", L"old", L"old-pass");
        g_settings.Modify([](SettingsFields& f) {
            f.timerUpdate = CHECK_NO;
            f.isShowNewVersionDlg = false;
            f.HowToInstallGUI = false;
        });
        Showing showing;
        ASSERT_TRUE(showing.Dialog());
        showing.Type(IDC_PROXY_IP, L"new.example");
        showing.Type(IDC_PROXY_PORT, L"8080");
        showing.Type(IDC_PROXY_LOGIN, L"new");
        showing.Type(IDC_PROXY_PASSWORD, L"new-pass");
        showing.ChooseFrequency(CHECK_ON_LAUNCH);
        showing.SetCheck(IDC_AUTO_DOWNLOAD, true);
        showing.SetCheck(IDC_ALWAYS_SHOW_WIZARD, true);
        c.end(showing);
        ASSERT_TRUE(showing.Ended());
        const SettingsFields f = g_settings.Snapshot();
        if (c.stores) {
            ExpectProxy(PROXY_HTTP, L"new.example", L"8080", L"new", L"new-pass");
            EXPECT_EQ(CHECK_ON_LAUNCH, f.timerUpdate);
            EXPECT_TRUE(f.isShowNewVersionDlg);
            EXPECT_TRUE(f.HowToInstallGUI);
        } else {
            ExpectProxy(PROXY_HTTP, L"old.example", L"80", L"old", L"old-pass");
            EXPECT_EQ(CHECK_NO, f.timerUpdate);
            EXPECT_FALSE(f.isShowNewVersionDlg);
            EXPECT_FALSE(f.HowToInstallGUI);
        }
    }
}

// Real keys from the X server (xdotool): the port edit takes digits only,
// and Enter in it saves. The keys go to the window that has the X focus,
// which Wine gives to its foreground window: this test runs alone on the
// display (see the CMake file), and it brings the dialog to the foreground
// before each key sequence. Keys that went astray all the same (digits
// missing, no letter taken) are typed again; a letter in the edit fails at
// once.
TEST_F(SettingsDialogTest, RealKeysPortTakesDigitsOnlyAndEnterSaves)
{
    StoreProxy(PROXY_HTTP, L"proxy.example", L"", L"user", L"");
    Showing showing;
    ASSERT_TRUE(showing.Dialog());
    const std::wstring xdotool = L"timeout 10 xdotool ";
    const auto toForeground = [&] {
        SetForegroundWindow(showing.Dialog());
        return WaitFor([&] { return GetForegroundWindow() == showing.Dialog(); });
    };
    std::wstring port;
    for (int attempt = 0; attempt < 3 && port != L"123"; ++attempt) {
        showing.Type(IDC_PROXY_PORT, L"");
        showing.MoveFocus(IDC_PROXY_PORT);
        ASSERT_EQ(showing.Item(IDC_PROXY_PORT), showing.Focus());
        ASSERT_TRUE(toForeground());
        ASSERT_TRUE(RunOnXServer(xdotool + L"type --delay 40 'a1b-2c3' && " + xdotool + L"key x"));
        // The last key is a letter: once it was handled (or went astray),
        // everything before it was too.
        WaitFor([&] { return showing.Text(IDC_PROXY_PORT) == L"123"; });
        PumpUntil(nullptr, 300);
        port = showing.Text(IDC_PROXY_PORT);
        ASSERT_EQ(std::wstring::npos, port.find_first_not_of(L"0123456789"))
            << "the port took \"" << testenv::ToUtf8(port) << "\"";
    }
    ASSERT_EQ(L"123", port);

    for (int attempt = 0; attempt < 3 && !showing.Ended(attempt ? 2000 : 0); ++attempt) {
        showing.MoveFocus(IDC_PROXY_PORT);
        ASSERT_TRUE(toForeground());
        ASSERT_TRUE(RunOnXServer(xdotool + L"key Return"));
    }
    ASSERT_TRUE(showing.Ended());
    ExpectProxy(PROXY_HTTP, L"proxy.example", L"123", L"user", L"");
}

// A text Settings.xml could not carry is not stored; the other fields are.
TEST_F(SettingsDialogTest, ATextXmlCannotCarryIsNotStored)
{
    StoreProxy(PROXY_HTTP, L"old.example", L"80", L"old", L"old-pass");
    Showing showing;
    ASSERT_TRUE(showing.Dialog());
    showing.Type(IDC_PROXY_IP, L"new.example");
    showing.Type(IDC_PROXY_LOGIN, std::wstring(L"bad\x0001login"));
    showing.Type(IDC_PROXY_PASSWORD, std::wstring(L"bad\xFFFFpass"));
    showing.Click(IDC_SAVE);
    ASSERT_TRUE(showing.Ended());
    ExpectProxy(PROXY_HTTP, L"new.example", L"80", L"old", L"old-pass");
}

// The password is masked, appears in no other window of the dialog, and no
// copy of it is kept by the dialog while it is open or after it ended.
TEST_F(SettingsDialogTest, PasswordIsShownOnlyMasked)
{
    StoreProxy(PROXY_HTTP, L"proxy.example", L"8080", L"user", kPassword);
    Showing showing;
    ASSERT_TRUE(showing.Dialog());
    const HWND password = showing.Item(IDC_PROXY_PASSWORD);
    EXPECT_TRUE(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD);
    EXPECT_NE(0, SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0));
    EXPECT_EQ(kPassword, TextOf(password));
    EXPECT_EQ(std::wstring::npos, TextOf(showing.Dialog()).find(kPassword));
    for (HWND child = GetWindow(showing.Dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child != password) {
            EXPECT_EQ(std::wstring::npos, TextOf(child).find(kPassword)) << GetDlgCtrlID(child);
        }
    }
    EXPECT_EQ(L"", g_settingsDlg.m_strProxyPassword) << "kept in the dialog while it is open";

    showing.Type(IDC_PROXY_PASSWORD, L"Typed-Secret");
    showing.Click(IDC_SAVE);
    ASSERT_TRUE(showing.Ended());
    EXPECT_EQ(L"", g_settingsDlg.m_strProxyPassword) << "kept in the dialog after saving";
    ExpectProxy(PROXY_HTTP, L"proxy.example", L"8080", L"user", L"Typed-Secret");
}

// The password saved through the dialog reaches Settings.xml only in its
// protected form, and reads back.
TEST_F(SettingsDialogTest, SavedPasswordIsProtectedInSettingsFile)
{
    const std::wstring secret = L"Dialog-Secret-42";
    Showing showing;
    ASSERT_TRUE(showing.Dialog());
    showing.ChooseProxy(PROXY_HTTP);
    showing.Type(IDC_PROXY_IP, L"proxy.example");
    showing.Type(IDC_PROXY_PASSWORD, secret);
    showing.Click(IDC_SAVE);
    ASSERT_TRUE(showing.Ended());

    ASSERT_EQ(S_OK, Update_Close());
    const std::string file = testenv::ReadBytes(settingsPath);
    ASSERT_NE(std::string::npos, file.find("proxy.example"));
    EXPECT_EQ(std::string::npos, file.find(testenv::ToUtf8(secret)));
    g_settings.Set(&SettingsFields::proxy, ProxySettings());
    g_settings.Load();
    EXPECT_EQ(secret, g_settings.GetProxyPassword());
}

// The texts in each language; the Cancel button reads "Annuler" in French.
TEST_F(SettingsDialogTest, TextsInTheConfiguredLanguage)
{
    struct Case {
        const wchar_t* lang;
        const wchar_t* caption;
        const wchar_t* cancel;
        std::vector<std::wstring> frequencies;
    } cases[] = {
        {L"1031", L"Einstellungen des automatischen Updates", L"Abbrechen",
         {L"Nein", L"Beim Starten", L"Täglich", L"Wöchentlich", L"Monatlich"}},
        {L"", L"Automatic updates settings", L"Cancel",
         {L"No", L"On program launch", L"Daily", L"Weekly", L"Monthly"}},
        {L"1036", L"Paramètres de mises à jour automatiques", L"Annuler",
         {L"Non", L"Au démarrage", L"Quotidiennement", L"Hebdomadairement", L"Mensuellement"}},
        {L"1049", L"Настройки Vantrel", L"Отмена",
         {L"Не проверять", L"При запуске", L"Ежедневно", L"Еженедельно", L"Ежемесячно"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testenv::ToUtf8(c.lang));
        g_settings.Set(&SettingsFields::lang, std::wstring(c.lang));
        Showing showing;
        ASSERT_TRUE(showing.Dialog());
        EXPECT_EQ(c.caption, TextOf(showing.Dialog()));
        EXPECT_EQ(c.cancel, showing.Text(IDC_SETTINGS_CANCEL));
        EXPECT_EQ(c.frequencies, ListItems(showing.Item(IDC_CHECK_FREQUENCY)));
        EXPECT_EQ((std::vector<std::wstring>{L"NO", L"HTTP", L"HTTPS", L"SOCKS4"}),
                  ListItems(showing.Item(IDC_PROXY_TYPE)));
        EXPECT_FALSE(showing.Text(IDC_PROXY_LABEL).empty());
        EXPECT_FALSE(showing.Text(IDC_AUTH_GROUP).empty());
        showing.Click(IDC_SETTINGS_CANCEL);
        ASSERT_TRUE(showing.Ended());
    }
}

// The owner: the window given with Update_SetParentWnd, disabled while the
// dialog runs; without one, the calling thread's active window.
TEST_F(SettingsDialogTest, OwnedByTheParentWindowElseTheActiveWindow)
{
    for (bool attached : {true, false}) {
        SCOPED_TRACE(attached ? "parent window attached" : "no parent window");
        DetachParentWindow();
        HWND host = nullptr;
        HWND other = nullptr;
        Showing showing([&] {
            host = CreateWindowExW(0, L"STATIC", L"Host window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                   nullptr, nullptr, nullptr, nullptr);
            other = CreateWindowExW(0, L"STATIC", L"Other window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                                    200, nullptr, nullptr, nullptr, nullptr);
            if (attached) {
                Update_SetParentWnd(host);
                SetActiveWindow(other);  // the attached window wins over the active one
            } else {
                SetActiveWindow(host);
            }
        });
        ASSERT_TRUE(showing.Dialog());
        EXPECT_EQ(host, GetWindow(showing.Dialog(), GW_OWNER));
        EXPECT_FALSE(IsWindowEnabled(host));
        EXPECT_TRUE(IsWindowEnabled(other));
        showing.Click(IDC_SETTINGS_CANCEL);
        ASSERT_TRUE(showing.Ended());
        EXPECT_FALSE(IsWindow(host)) << "gone with its thread";
    }
}

// A second call while the dialog is open returns at once and shows no
// second dialog: from another thread, and from the dialog's own thread
// inside its modal loop.
TEST_F(SettingsDialogTest, SecondCallWhileOpenReturnsAtOnce)
{
    g_nestedCallMs = 0xFFFFFFFF;
    g_nestedDialogsSeen = 0;
    HWND host = nullptr;
    Showing showing([&] {
        WNDCLASSW windowClass{};
        windowClass.lpszClassName = L"SettingsDialogTestHost";
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpfnWndProc = &CallingAgainWindow;
        RegisterClassW(&windowClass);
        host = CreateWindowExW(0, L"SettingsDialogTestHost", L"Host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    });
    ASSERT_TRUE(showing.Dialog());

    const DWORD start = GetTickCount();
    Update_ShowConfigDlg();
    EXPECT_LT(GetTickCount() - start, 500u);
    EXPECT_EQ(1u, DialogsOf(showing.HostThreadId()).size());
    EXPECT_TRUE(DialogsOf(GetCurrentThreadId()).empty());

    PostMessageW(host, kCallAgain, 0, 0);
    for (DWORD waited = 0; g_nestedCallMs == 0xFFFFFFFF && waited < kBound; waited += 10)
        Sleep(10);
    EXPECT_LT(g_nestedCallMs, 500u);
    EXPECT_EQ(1u, g_nestedDialogsSeen);
    EXPECT_TRUE(IsWindowVisible(showing.Dialog())) << "the open dialog ended";
    showing.Click(IDC_SETTINGS_CANCEL);
    ASSERT_TRUE(showing.Ended());
}

// While a stop runs, no dialog comes up.
TEST_F(SettingsDialogTest, NoDialogWhileAStopRuns)
{
    StopScope stopping;
    const DWORD start = GetTickCount();
    Showing showing;
    EXPECT_EQ(nullptr, showing.Dialog());
    EXPECT_TRUE(showing.Ended(0));
    EXPECT_LT(GetTickCount() - start, 500u);
}

// A new frequency saved stops running work and arms the schedule for it;
// a change of the proxy alone, or Cancel, stops nothing and re-arms
// nothing.
TEST_F(SettingsDialogTest, NewFrequencyRearmsTheSchedule)
{
    HWND parent = CreateWindowExW(0, L"STATIC", L"Parent", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    const SYSTEMTIME stored{2030, 1, 0, 2, 3, 4, 5, 0};
    const ULONGLONG armedDue = Ticks(g_fixedNow) + 3 * kTicksPerDay;

    // Only the proxy changes, then Cancel after changing the frequency:
    // the waiting timer, its due time, the stored time and the parent
    // window all stay.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "frequency changed, then Cancel" : "proxy changed, saved");
        g_settings.Set(&SettingsFields::timerUpdate, CHECK_DAILY);
        g_settings.Set(&SettingsFields::m_timerUpdateVal, stored);
        ASSERT_TRUE(g_updateTimer.Arm(TicksToFileTime(armedDue)));
        ASSERT_TRUE(Update_SetParentWnd(parent));
        {
            Showing showing;
            ASSERT_TRUE(showing.Dialog());
            if (cancel) {
                showing.ChooseFrequency(CHECK_WEEKLY);
                showing.Click(IDC_SETTINGS_CANCEL);
            } else {
                showing.ChooseProxy(PROXY_HTTP);
                showing.Type(IDC_PROXY_IP, L"proxy.example");
                showing.Click(IDC_SAVE);
            }
            ASSERT_TRUE(showing.Ended());
        }
        EXPECT_TRUE(g_updateTimer.Armed());
        EXPECT_EQ(armedDue, FileTimeToTicks(g_updateTimer.DueTime()));
        EXPECT_EQ(Ticks(stored), Ticks(g_settings.Get(&SettingsFields::m_timerUpdateVal)));
        EXPECT_EQ(parent, g_parentWnd.Handle());
        EXPECT_EQ(CHECK_DAILY, g_settings.Get(&SettingsFields::timerUpdate));
    }

    // Daily to Weekly, saved: now plus 7 days stored and armed, the host
    // window let go of.
    {
        Showing showing;
        ASSERT_TRUE(showing.Dialog());
        showing.ChooseFrequency(CHECK_WEEKLY);
        showing.Click(IDC_SAVE);
        ASSERT_TRUE(showing.Ended());
    }
    const ULONGLONG weekLater = Ticks(g_fixedNow) + 7 * kTicksPerDay;
    EXPECT_EQ(CHECK_WEEKLY, g_settings.Get(&SettingsFields::timerUpdate));
    EXPECT_EQ(weekLater, Ticks(g_settings.Get(&SettingsFields::m_timerUpdateVal)));
    EXPECT_TRUE(g_updateTimer.Armed());
    EXPECT_EQ(weekLater, FileTimeToTicks(g_updateTimer.DueTime()));
    EXPECT_EQ(nullptr, g_parentWnd.Handle());
    EXPECT_EQ(nullptr, g_settings.Get(&SettingsFields::m_pParentWnd));
    DestroyWindow(parent);
}
