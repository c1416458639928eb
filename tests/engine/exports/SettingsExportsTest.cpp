// The settings exports: the VARIANT types they take and give, what they
// store, the arguments they clear, and that Settings.xml waits for
// Update_Close.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "engine/host/ParentWindow.h"

using testenv::TextVariant;

namespace {

// Every VariantClear of this program goes through its import table, the
// engine's included (it is linked in). While a ClearRecord lives, the
// VARIANTs cleared on its thread are recorded, so that a test can see that
// an export cleared the argument it was given by value (the export's copy
// of it: what the host's slot holds afterwards is not the host's to read).
using VariantClearFunction = HRESULT(WINAPI*)(VARIANTARG*);
VariantClearFunction g_realVariantClear = nullptr;
DWORD g_recordingThread = 0;
std::vector<VARIANT> g_cleared;

HRESULT WINAPI RecordingVariantClear(VARIANTARG* value)
{
    if (value && GetCurrentThreadId() == g_recordingThread)
        g_cleared.push_back(*value);
    return g_realVariantClear(value);
}

void InstallVariantClearHook()
{
    if (g_realVariantClear)
        return;
    auto* const real = reinterpret_cast<VariantClearFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"oleaut32.dll"), "VariantClear")));
    ASSERT_NE(nullptr, real);
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int patched = 0;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk); slot->u1.Function; ++slot) {
            if (slot->u1.Function != reinterpret_cast<DWORD>(real))
                continue;
            DWORD protection = 0;
            VirtualProtect(&slot->u1.Function, sizeof(DWORD), PAGE_READWRITE, &protection);
            slot->u1.Function = reinterpret_cast<DWORD>(&RecordingVariantClear);
            VirtualProtect(&slot->u1.Function, sizeof(DWORD), protection, &protection);
            ++patched;
        }
    }
    ASSERT_EQ(1, patched) << "VariantClear is not imported once";
    g_realVariantClear = real;
}

class ClearRecord {
public:
    ClearRecord()
    {
        InstallVariantClearHook();
        g_cleared.clear();
        g_recordingThread = GetCurrentThreadId();
    }
    ~ClearRecord() { g_recordingThread = 0; }
    ClearRecord(const ClearRecord&) = delete;
    ClearRecord& operator=(const ClearRecord&) = delete;

    // A VARIANT with this type and payload was cleared (for a BSTR: this
    // very string was freed).
    bool Cleared(const VARIANT& argument) const
    {
        for (const VARIANT& v : g_cleared) {
            if (v.vt == argument.vt && v.llVal == argument.llVal)
                return true;
        }
        return false;
    }
};

VARIANT Typed(VARTYPE type, LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    v.lVal = 0;
    switch (type) {
    case VT_BOOL: v.boolVal = static_cast<VARIANT_BOOL>(value); break;
    case VT_I2: v.iVal = static_cast<SHORT>(value); break;
    case VT_INT: v.intVal = value; break;
    default: v.lVal = value; break;
    }
    return v;
}

VARIANT Text(const std::wstring& text)
{
    return TextVariant(text);
}

std::wstring Shown(const VARIANT& v)
{
    switch (v.vt) {
    case VT_BSTR: return L"BSTR " + std::wstring(v.bstrVal, SysStringLen(v.bstrVal));
    case VT_BOOL: return L"BOOL " + std::to_wstring(v.boolVal);
    case VT_I4: return L"I4 " + std::to_wstring(v.lVal);
    case VT_INT: return L"INT " + std::to_wstring(v.intVal);
    case VT_EMPTY: return L"EMPTY";
    default: return L"type " + std::to_wstring(v.vt);
    }
}

// What a getter gives, as a text for comparing.
std::wstring Got(void(WINAPI* getter)(VARIANT*))
{
    VARIANT out;
    VariantInit(&out);
    getter(&out);
    const std::wstring shown = Shown(out);
    VariantClear(&out);
    return shown;
}

std::wstring ProductName()
{
    return L"BSTR " + g_settings.GetProductName();
}

struct SetterCase {
    const char* name;
    VantrelBool(WINAPI* setter)(VARIANT);
    std::function<std::wstring()> read;
    VARIANT right;            // a value of the type the setter takes
    VARIANT wrong;            // the same value under another type
    std::wstring stored;      // what `read` gives after `right`
    std::wstring untouched;   // what it gives at the defaults
};

}  // namespace

using SettingsExportsTest = SettingsFixture;

// Every setter x {its type, another type, VT_EMPTY}: the result, the value
// read back, and the argument cleared.
TEST_F(SettingsExportsTest, SettersTakeOnlyTheirTypeAndClearTheirArgument)
{
    const std::vector<SetterCase> cases = {
        {"Update_SetLanguage", &Update_SetLanguage, [] { return Got(&Update_GetLanguage); }, Text(L"1031"),
         Typed(VT_I4, 1031), L"BSTR 1031", L"BSTR "},
        {"Update_SetProductName", &Update_SetProductName, ProductName, Text(L"Editor"), Typed(VT_I4, 1),
         L"BSTR Editor", L"BSTR "},
        {"Update_SetSendStats", &Update_SetSendStats, [] { return Got(&Update_GetSendStats); },
         Typed(VT_BOOL, VARIANT_FALSE), Typed(VT_I2, 0), L"BOOL 0", L"BOOL -1"},
        {"Update_SetEraseSkippedVer", &Update_SetEraseSkippedVer, [] { return Got(&Update_GetEraseSkippedVer); },
         Typed(VT_BOOL, VARIANT_FALSE), Typed(VT_I2, 0), L"BOOL 0", L"BOOL -1"},
        {"Update_SetIsShowWhatIsNewDlg", &Update_SetIsShowWhatIsNewDlg,
         [] { return Got(&Update_GetIsShowWhatIsNewDlg); }, Typed(VT_BOOL, 1), Typed(VT_I2, 1), L"BOOL -1",
         L"BOOL 0"},
        {"Update_SetHowToInstall", &Update_SetHowToInstall, [] { return Got(&Update_GetHowToInstall); },
         Typed(VT_BOOL, VARIANT_FALSE), Typed(VT_I2, 0), L"BOOL 0", L"BOOL -1"},
        {"Update_SetVisibleButtons", &Update_SetVisibleButtons, [] { return Got(&Update_GetVisibleButtons); },
         Typed(VT_INT, 10), Typed(VT_I4, 10), L"I4 10", L"I4 0"},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        struct Run {
            const char* what;
            const VARIANT* argument;
            bool accepted;
        } runs[] = {{"another type", &c.wrong, false}, {"VT_EMPTY", nullptr, false}, {"its type", &c.right, true}};
        for (const Run& run : runs) {
            SCOPED_TRACE(run.what);
            g_settings.Modify([this](SettingsFields& f) {
                f = SettingsFields();
                f.m_settingsPath = settingsPath;
            });
            VARIANT argument;
            VariantInit(&argument);
            if (run.argument)
                VariantCopy(&argument, const_cast<VARIANT*>(run.argument));
            ClearRecord record;
            EXPECT_EQ(run.accepted, c.setter(argument) != 0);
            EXPECT_TRUE(record.Cleared(argument)) << "the argument was not cleared";
            EXPECT_EQ(run.accepted ? c.stored : c.untouched, c.read());
        }
    }
    for (const SetterCase& c : cases) {
        VARIANT right = c.right;
        VariantClear(&right);
    }
}

TEST_F(SettingsExportsTest, SetProxyChecksEverythingBeforeItStoresAnything)
{
    struct Case {
        const char* name;
        int type;
        int badText;  // index of a text of another type (VT_I4), or of VT_EMPTY when negative; 4: none
        bool accepted;
    } cases[] = {
        {"HTTPS", PROXY_HTTPS, 4, true},     {"SOCKS4", PROXY_SOCKS4, 4, true},
        {"type 4", 4, 4, false},             {"type -1", -1, 4, false},
        {"port VT_I4", PROXY_HTTP, 1, false}, {"password VT_EMPTY", PROXY_HTTP, -4, false},
        {"ip VT_EMPTY", PROXY_HTTP, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_settings.Set(&SettingsFields::proxy, ProxySettings());
        const wchar_t* texts[] = {L"proxy.example", L"3128", L"user", L"secret"};
        VARIANT arguments[4];
        for (int i = 0; i < 4; ++i)
            arguments[i] = Text(texts[i]);
        if (c.badText >= 0 && c.badText < 4) {
            VariantClear(&arguments[c.badText]);
            arguments[c.badText] = Typed(VT_I4, 3128);
        } else if (c.badText < 0) {
            VariantClear(&arguments[-c.badText - 1]);
        }
        ClearRecord record;
        EXPECT_EQ(c.accepted, Update_SetProxy(c.type, arguments[0], arguments[1], arguments[2], arguments[3]) != 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(record.Cleared(arguments[i])) << "argument " << i + 2 << " was not cleared";

        int type = -7;
        VARIANT got[4];
        for (VARIANT& v : got)
            VariantInit(&v);
        Update_GetProxy(&type, &got[0], &got[1], &got[2], &got[3]);
        EXPECT_EQ(c.accepted ? c.type : PROXY_NONE, type);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(std::wstring(L"BSTR ") + (c.accepted ? texts[i] : L""), Shown(got[i])) << "text " << i;
            VariantClear(&got[i]);
        }
    }

    // A direct connection with empty texts.
    ASSERT_TRUE(Update_SetProxy(PROXY_HTTP, Text(L"h"), Text(L"1"), Text(L"l"), Text(L"p")));
    EXPECT_TRUE(Update_SetProxy(PROXY_NONE, Text(L""), Text(L""), Text(L""), Text(L"")));
    const ProxySettings stored = g_settings.Get(&SettingsFields::proxy);
    EXPECT_EQ(PROXY_NONE, stored.Type);
    EXPECT_TRUE(stored.Ip.empty() && stored.Port.empty() && stored.Login.empty() && stored.Pass.empty());

    // Update_GetProxy needs all five pointers.
    VARIANT ip;
    VariantInit(&ip);
    Update_GetProxy(nullptr, &ip, &ip, &ip, &ip);
    EXPECT_EQ(VT_EMPTY, ip.vt);
}

// A text that Settings.xml could not carry is refused by every setter whose
// text reaches the file; texts XML can carry go through as they are.
TEST_F(SettingsExportsTest, TextsThatXmlCannotCarryAreRefused)
{
    const std::wstring refused[] = {std::wstring(L"a\x0001" L"b"), std::wstring(L"a\xFFFF"), std::wstring(L"\xD800" L"x"),
                                    std::wstring(L"x\xDC00"), std::wstring(L"a\x001B[0m")};
    const std::wstring accepted[] = {L"tab\tCR\rLF\n", L"pair \xD83D\xDE00", L"<&>\"'"};
    auto setProxyIp = [](VARIANT v) -> VantrelBool {
        return Update_SetProxy(PROXY_HTTP, v, Text(L"8080"), Text(L""), Text(L""));
    };
    auto setProxyPassword = [](VARIANT v) -> VantrelBool {
        return Update_SetProxy(PROXY_HTTP, Text(L"host"), Text(L"8080"), Text(L""), v);
    };
    struct Setter {
        const char* name;
        std::function<VantrelBool(VARIANT)> set;
        std::function<std::wstring()> read;
    } setters[] = {
        {"Update_SetLanguage", &Update_SetLanguage, [] { return g_settings.GetLanguage(); }},
        {"Update_SetProductName", &Update_SetProductName, [] { return g_settings.GetProductName(); }},
        {"Update_SetProxy ip", setProxyIp, [] { return g_settings.GetProxyIp(); }},
        {"Update_SetProxy password", setProxyPassword, [] { return g_settings.GetProxyPassword(); }},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        for (const std::wstring& text : accepted) {
            EXPECT_TRUE(s.set(Text(text)));
            EXPECT_EQ(text, s.read());
        }
        ASSERT_TRUE(s.set(Text(L"kept")));
        for (const std::wstring& text : refused) {
            EXPECT_FALSE(s.set(Text(text)));
            EXPECT_EQ(L"kept", s.read());
        }
    }
    EXPECT_EQ(L"8080", g_settings.GetProxyPort()) << "a refused proxy changed the port";

    // A null character: the product name ends there; the language is taken
    // whole, so it holds one and is refused.
    EXPECT_TRUE(Update_SetProductName(Text(std::wstring(L"Edi\0tor", 7))));
    EXPECT_EQ(L"Edi", g_settings.GetProductName());
    EXPECT_FALSE(Update_SetLanguage(Text(std::wstring(L"10\0" L"33", 5))));
}

TEST_F(SettingsExportsTest, GettersGiveTheirTypesAndReplaceWhatTheOutArgumentHeld)
{
    g_settings.Set(&SettingsFields::timerUpdate, CHECK_MONTHLY);
    EXPECT_EQ(L"I4 4", Got(&Update_GetWhenCheckForUpdate)) << "VT_I4, not VT_INT";

    ASSERT_TRUE(Update_SetSendStats(Typed(VT_BOOL, 1)));
    EXPECT_EQ(L"BOOL -1", Got(&Update_GetSendStats)) << "true comes out as VARIANT_TRUE";

    // An out-VARIANT of another type is cleared before it is filled, a text
    // getter's always.
    void(WINAPI * getters[])(VARIANT*) = {&Update_GetSendStats, &Update_GetWhenCheckForUpdate, &Update_GetLanguage,
                                          &Update_GetVisibleButtons};
    for (auto getter : getters) {
        testenv::CountingUnknown object;
        VARIANT out = object.Holder();
        getter(&out);
        EXPECT_EQ(1, object.References()) << "the old value was not released";
        EXPECT_NE(VT_UNKNOWN, out.vt);
        VariantClear(&out);
        getter(nullptr);  // nothing to fill: nothing happens
    }
}

TEST_F(SettingsExportsTest, TheParentWindowIsKeptUntilItIsLetGo)
{
    HWND first = CreateWindowExW(0, L"STATIC", L"first", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExW(0, L"STATIC", L"second", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(first && second);

    EXPECT_FALSE(Update_SetParentWnd(nullptr));
    EXPECT_EQ(nullptr, g_settings.Get(&SettingsFields::m_pParentWnd));
    EXPECT_TRUE(Update_SetParentWnd(first));
    EXPECT_EQ(first, g_parentWnd.Handle());
    EXPECT_EQ(first, g_settings.Get(&SettingsFields::m_pParentWnd));
    EXPECT_FALSE(Update_SetParentWnd(nullptr));
    EXPECT_EQ(first, g_settings.Get(&SettingsFields::m_pParentWnd)) << "NULL replaced the window";
    EXPECT_TRUE(Update_SetParentWnd(second));
    EXPECT_EQ(second, g_parentWnd.Handle());
    EXPECT_EQ(second, g_settings.Get(&SettingsFields::m_pParentWnd));
    EXPECT_TRUE(IsWindow(first)) << "the window given before was touched";

    // Letting go of it (as every stop does) leaves the dialogs without a
    // parent, the window itself as it was.
    EXPECT_EQ(S_OK, Update_Close());
    EXPECT_EQ(nullptr, g_parentWnd.Handle());
    EXPECT_EQ(nullptr, g_settings.Get(&SettingsFields::m_pParentWnd));
    EXPECT_TRUE(IsWindow(second));
    DestroyWindow(first);
    DestroyWindow(second);
}

TEST_F(SettingsExportsTest, SetDefaultResetsThePreferencesWithANewUserId)
{
    ASSERT_TRUE(Update_SetLanguage(Text(L"1049")));
    ASSERT_TRUE(Update_SetVisibleButtons(Typed(VT_INT, 3)));
    ASSERT_TRUE(Update_SetProductName(Text(L"Editor")));
    g_settings.Set(&SettingsFields::timerUpdate, CHECK_MONTHLY);

    EXPECT_EQ(0, Update_SetDefault());
    const std::wstring first = g_settings.Get(&SettingsFields::UserID);
    EXPECT_EQ(0, Update_SetDefault());
    const std::wstring second = g_settings.Get(&SettingsFields::UserID);
    EXPECT_EQ(36u, first.size());
    EXPECT_EQ(36u, second.size());
    EXPECT_NE(first, second);
    EXPECT_EQ(L"BSTR ", Got(&Update_GetLanguage));
    EXPECT_EQ(L"I4 0", Got(&Update_GetVisibleButtons));
    EXPECT_EQ(L"I4 1", Got(&Update_GetWhenCheckForUpdate));
    EXPECT_TRUE(g_settings.GetProductName().empty());
}

// A prepared installation keeps the way it was prepared to run: its
// installer, its parameters and HowToInstall2 belong together.
TEST_F(SettingsExportsTest, SetDefaultLeavesAPreparedInstallationAsItWasPrepared)
{
    g_settings.Modify([](SettingsFields& f) {
        f.isRunInstall = true;
        f.installFilePath = L"C:\\prepared\\setup.exe";
        f.installFilePathParams = L"/S";
        f.HowToInstall2 = false;
    });
    EXPECT_EQ(0, Update_SetDefault());
    const SettingsFields f = g_settings.Snapshot();
    EXPECT_TRUE(f.isRunInstall);
    EXPECT_EQ(L"C:\\prepared\\setup.exe", f.installFilePath);
    EXPECT_EQ(L"/S", f.installFilePathParams);
    EXPECT_FALSE(f.HowToInstall2);
    g_settings.Modify([](SettingsFields& s) { s.isRunInstall = false; });
    EXPECT_EQ(0, Update_SetDefault());
    EXPECT_TRUE(g_settings.Get(&SettingsFields::HowToInstall2));
}

TEST_F(SettingsExportsTest, NoSetterWritesSettingsXmlBeforeClose)
{
    ASSERT_EQ(S_OK, g_settings.Save());
    const std::string before = testenv::ReadBytes(settingsPath);
    ASSERT_FALSE(before.empty());

    HWND window = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Update_SetLanguage(Text(L"1036")));
    EXPECT_TRUE(Update_SetProxy(PROXY_HTTP, Text(L"proxy"), Text(L"3128"), Text(L"u"), Text(L"p")));
    EXPECT_TRUE(Update_SetSendStats(Typed(VT_BOOL, VARIANT_FALSE)));
    EXPECT_TRUE(Update_SetEraseSkippedVer(Typed(VT_BOOL, VARIANT_FALSE)));
    EXPECT_TRUE(Update_SetIsShowWhatIsNewDlg(Typed(VT_BOOL, VARIANT_TRUE)));
    EXPECT_TRUE(Update_SetHowToInstall(Typed(VT_BOOL, VARIANT_FALSE)));
    EXPECT_TRUE(Update_SetVisibleButtons(Typed(VT_INT, 9)));
    EXPECT_TRUE(Update_SetProductName(Text(L"Written at close")));
    EXPECT_TRUE(Update_SetParentWnd(window));
    EXPECT_EQ(0, Update_SetDefault());
    EXPECT_TRUE(Update_SetProductName(Text(L"Written at close")));
    EXPECT_EQ(before, testenv::ReadBytes(settingsPath)) << "a setter wrote Settings.xml";

    EXPECT_EQ(S_OK, Update_Close());
    const std::string after = testenv::ReadBytes(settingsPath);
    EXPECT_NE(std::string::npos, after.find("<ProductName>Written at close</ProductName>"));
    DestroyWindow(window);
}
