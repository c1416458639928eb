// Settings.xml: the persisted fields of the settings object, one element per
// setting under the root "Settings", in a fixed order. The installer launcher
// reads "Settings/HowToInstall2" from it.
#include "engine/settings/LibSettings.h"
#include "engine/settings/ProxyPassword.h"

#include "platform/Com.h"
#include "platform/Handle.h"
#include "platform/XmlDocument.h"

using platform::ComPtr;
using platform::ParseLeadingInt;
using platform::XmlDocument;

namespace {

HRESULT AppendTextElement(const wchar_t* name, const WString& value, XmlDocument& doc, IXMLDOMNode* parent)
{
    return doc.AppendTextElement(parent, name, value);
}

HRESULT AppendBoolElement(const wchar_t* name, bool value, XmlDocument& doc, IXMLDOMNode* parent)
{
    return doc.AppendIntElement(parent, name, value ? 1 : 0);
}

HRESULT AppendIntElement(const wchar_t* name, int value, XmlDocument& doc, IXMLDOMNode* parent)
{
    return doc.AppendIntElement(parent, name, value);
}

// The readers leave `out` untouched unless the element was found and read;
// S_FALSE when there is no such element.
HRESULT ReadSettingString(const wchar_t* name, WString& out, XmlDocument& doc)
{
    ComPtr<IXMLDOMNode> node;
    HRESULT hr = doc.SelectNode(nullptr, WString(L"Settings/") + name, node);
    if (hr != S_OK)
        return hr;
    WString text;
    hr = XmlDocument::NodeText(node.Get(), text);
    if (hr == S_OK)
        out = text;
    return hr;
}

HRESULT ReadSettingInt(const wchar_t* name, int& out, XmlDocument& doc)
{
    WString text;
    HRESULT hr = ReadSettingString(name, text, doc);
    if (hr == S_OK)
        out = ParseLeadingInt(text);
    return hr;
}

HRESULT ReadSettingBool(const wchar_t* name, bool& out, XmlDocument& doc)
{
    int value = 0;
    HRESULT hr = ReadSettingInt(name, value, doc);
    if (hr == S_OK)
        out = value != 0;
    return hr;
}

// An integer stored only when it lies in [low, high].
void ReadSettingInRange(const wchar_t* name, int low, int high, int& out, XmlDocument& doc)
{
    int value = 0;
    if (ReadSettingInt(name, value, doc) == S_OK && value >= low && value <= high)
        out = value;
}

void ReadTimePart(const wchar_t* name, WORD& out, XmlDocument& doc)
{
    int value = 0;
    if (ReadSettingInt(name, value, doc) == S_OK)
        out = static_cast<WORD>(value & 0xFFFF);
}

// Builds the whole document; the first failing step ends it, so that a
// document missing some setting is never written.
HRESULT BuildSettingsDocument(const SettingsFields& f, XmlDocument& doc)
{
    HRESULT hr = doc.AppendDeclaration();
    ComPtr<IXMLDOMNode> settings;
    if (SUCCEEDED(hr))
        hr = doc.AppendElement(nullptr, L"Settings", &settings);
    if (FAILED(hr))
        return hr;
    IXMLDOMNode* s = settings.Get();

    const HRESULT steps[] = {
        AppendTextElement(L"ProductName", f.ProductName, doc, s),
        AppendTextElement(L"installFilePath", f.installFilePath, doc, s),
        AppendTextElement(L"installFilePathParams", f.installFilePathParams, doc, s),
        AppendBoolElement(L"isRunInstall", f.isRunInstall, doc, s),
        AppendBoolElement(L"HowToInstallGUI", f.HowToInstallGUI, doc, s),
        AppendBoolElement(L"HowToInstall2", f.HowToInstall2, doc, s),
        AppendTextElement(L"UserID", f.UserID, doc, s),
        AppendBoolElement(L"isShowNewVersionDlg", f.isShowNewVersionDlg, doc, s),
        AppendBoolElement(L"isSendStats", f.isSendStats, doc, s),
        AppendBoolElement(L"isEraseSkippedVer", f.isEraseSkippedVer, doc, s),
        AppendIntElement(L"VisibleButtons", f.VisibleButtons, doc, s),
        AppendTextElement(L"lang", f.lang, doc, s),
        AppendBoolElement(L"manualCheckLater", f.manualCheckLater, doc, s),
        AppendIntElement(L"timerUpdate", f.timerUpdate, doc, s),
    };
    for (HRESULT step : steps)
        if (FAILED(step))
            return step;

    ComPtr<IXMLDOMNode> time;
    if (FAILED(hr = doc.AppendElement(s, L"m_timerUpdateVal", &time)))
        return hr;
    const SYSTEMTIME& t = f.m_timerUpdateVal;
    const HRESULT timeSteps[] = {
        AppendIntElement(L"Day", t.wDay, doc, time.Get()),
        AppendIntElement(L"DayOfWeek", t.wDayOfWeek, doc, time.Get()),
        AppendIntElement(L"Hour", t.wHour, doc, time.Get()),
        AppendIntElement(L"Milliseconds", t.wMilliseconds, doc, time.Get()),
        AppendIntElement(L"Minute", t.wMinute, doc, time.Get()),
        AppendIntElement(L"Month", t.wMonth, doc, time.Get()),
        AppendIntElement(L"Second", t.wSecond, doc, time.Get()),
        AppendIntElement(L"Year", t.wYear, doc, time.Get()),
    };
    for (HRESULT step : timeSteps)
        if (FAILED(step))
            return step;

    WString protectedPass;
    if (FAILED(hr = ProtectPassword(f.proxy.Pass, protectedPass)))
        return hr;
    ComPtr<IXMLDOMNode> proxy;
    if (FAILED(hr = doc.AppendElement(s, L"proxy", &proxy)))
        return hr;
    const HRESULT proxySteps[] = {
        AppendIntElement(L"Type", f.proxy.Type, doc, proxy.Get()),
        AppendTextElement(L"Ip", f.proxy.Ip, doc, proxy.Get()),
        AppendTextElement(L"Port", f.proxy.Port, doc, proxy.Get()),
        AppendTextElement(L"Login", f.proxy.Login, doc, proxy.Get()),
        AppendTextElement(L"Pass", protectedPass, doc, proxy.Get()),
    };
    for (HRESULT step : proxySteps)
        if (FAILED(step))
            return step;
    return S_OK;
}

void ReadSettingsDocument(XmlDocument& doc, SettingsFields& f)
{
    ReadSettingString(L"ProductName", f.ProductName, doc);
    ReadSettingString(L"installFilePath", f.installFilePath, doc);
    ReadSettingString(L"installFilePathParams", f.installFilePathParams, doc);
    ReadSettingBool(L"isRunInstall", f.isRunInstall, doc);
    ReadSettingBool(L"HowToInstallGUI", f.HowToInstallGUI, doc);
    ReadSettingBool(L"HowToInstall2", f.HowToInstall2, doc);
    ReadSettingString(L"UserID", f.UserID, doc);
    ReadSettingBool(L"isShowNewVersionDlg", f.isShowNewVersionDlg, doc);
    ReadSettingBool(L"isSendStats", f.isSendStats, doc);
    ReadSettingBool(L"isEraseSkippedVer", f.isEraseSkippedVer, doc);
    ReadSettingInt(L"VisibleButtons", f.VisibleButtons, doc);
    ReadSettingString(L"lang", f.lang, doc);
    ReadSettingBool(L"manualCheckLater", f.manualCheckLater, doc);
    ReadSettingInRange(L"timerUpdate", CHECK_NO, CHECK_MONTHLY, f.timerUpdate, doc);

    SYSTEMTIME& t = f.m_timerUpdateVal;
    ReadTimePart(L"m_timerUpdateVal/Day", t.wDay, doc);
    ReadTimePart(L"m_timerUpdateVal/DayOfWeek", t.wDayOfWeek, doc);
    ReadTimePart(L"m_timerUpdateVal/Hour", t.wHour, doc);
    ReadTimePart(L"m_timerUpdateVal/Milliseconds", t.wMilliseconds, doc);
    ReadTimePart(L"m_timerUpdateVal/Minute", t.wMinute, doc);
    ReadTimePart(L"m_timerUpdateVal/Month", t.wMonth, doc);
    ReadTimePart(L"m_timerUpdateVal/Second", t.wSecond, doc);
    ReadTimePart(L"m_timerUpdateVal/Year", t.wYear, doc);

    ReadSettingInRange(L"proxy/Type", PROXY_NONE, PROXY_SOCKS4, f.proxy.Type, doc);
    ReadSettingString(L"proxy/Ip", f.proxy.Ip, doc);
    ReadSettingString(L"proxy/Port", f.proxy.Port, doc);
    ReadSettingString(L"proxy/Login", f.proxy.Login, doc);
    WString stored;
    if (ReadSettingString(L"proxy/Pass", stored, doc) == S_OK)
        f.proxy.Pass = UnprotectPassword(stored);
}

// The error that keeps an existing Settings.xml from being opened for
// reading (held open without sharing, no access); 0 when it can be read or
// does not exist.
DWORD UnreadableFileError(const WString& path)
{
    platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file)
        return 0;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

}  // namespace

HRESULT CLibSettings::Save()
{
    const SettingsFields fields = Snapshot();
    DWORD unreadable;
    {
        platform::ScopedLock hold(m_lock);
        unreadable = m_unreadableFileError;
    }
    if (unreadable)
        return HRESULT_FROM_WIN32(unreadable);

    platform::ScopedComInit com;
    XmlDocument doc;
    HRESULT hr = doc.Create();
    if (SUCCEEDED(hr))
        hr = BuildSettingsDocument(fields, doc);
    if (SUCCEEDED(hr))
        hr = doc.SaveReplacing(fields.m_settingsPath);
    return hr;
}

int CLibSettings::Load()
{
    const WString path = Get(&SettingsFields::m_settingsPath);
    platform::ScopedComInit com;
    XmlDocument doc;
    if (FAILED(doc.Create()))
        return 0;

    const DWORD unreadable = UnreadableFileError(path);
    {
        platform::ScopedLock hold(m_lock);
        m_unreadableFileError = unreadable;
    }
    if (unreadable || doc.LoadFile(path) != platform::XmlFileState::Loaded) {
        SetDefaults();
        return 0;
    }

    SettingsFields fields = Snapshot();
    ReadSettingsDocument(doc, fields);
    Modify([&fields](SettingsFields& live) { live = fields; });
    return 0;
}
