// Settings.xml: the persisted fields of the settings object, one element per
// setting under the root "Settings", in a fixed order. The installer launcher
// reads "Settings/HowToInstall2" from it.
#include "engine/settings/LibSettings.h"
#include "engine/settings/ProxyPassword.h"

#include <climits>
#include <functional>
#include <vector>

#include "platform/Com.h"
#include "platform/XmlDocument.h"

using platform::ComPtr;
using platform::ParseLeadingInt;
using platform::XmlDocument;
using platform::XmlFileState;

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

// Builds the whole document and returns the first step that failed, so
// that a document missing some setting is never written.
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

// What the file holds, as assignments to the persisted fields: one for each
// element that was found and read, so that a missing element leaves its
// field as it is. They are applied together under the settings lock, and
// touch no other field.
using Assignment = std::function<void(SettingsFields&)>;

std::vector<Assignment> ReadSettingsDocument(XmlDocument& doc)
{
    std::vector<Assignment> found;
    auto text = [&](const wchar_t* name, WString SettingsFields::*field) {
        WString value;
        if (ReadSettingString(name, value, doc) == S_OK)
            found.push_back([field, value](SettingsFields& f) { f.*field = value; });
    };
    auto flag = [&](const wchar_t* name, bool SettingsFields::*field) {
        bool value = false;
        if (ReadSettingBool(name, value, doc) == S_OK)
            found.push_back([field, value](SettingsFields& f) { f.*field = value; });
    };
    // An integer taken only when it lies in [low, high].
    auto integer = [&](const wchar_t* name, int low, int high, auto store) {
        int value = 0;
        if (ReadSettingInt(name, value, doc) == S_OK && value >= low && value <= high)
            found.push_back([store, value](SettingsFields& f) { store(f, value); });
    };
    // A part of the next check time: the integer's low 16 bits, unchecked.
    auto timePart = [&](const wchar_t* name, WORD SYSTEMTIME::*part) {
        int value = 0;
        if (ReadSettingInt(name, value, doc) == S_OK)
            found.push_back([part, value](SettingsFields& f) {
                f.m_timerUpdateVal.*part = static_cast<WORD>(value & 0xFFFF);
            });
    };
    auto proxyText = [&](const wchar_t* name, WString ProxySettings::*field) {
        WString value;
        if (ReadSettingString(name, value, doc) == S_OK)
            found.push_back([field, value](SettingsFields& f) { f.proxy.*field = value; });
    };

    text(L"ProductName", &SettingsFields::ProductName);
    text(L"installFilePath", &SettingsFields::installFilePath);
    text(L"installFilePathParams", &SettingsFields::installFilePathParams);
    flag(L"isRunInstall", &SettingsFields::isRunInstall);
    flag(L"HowToInstallGUI", &SettingsFields::HowToInstallGUI);
    flag(L"HowToInstall2", &SettingsFields::HowToInstall2);
    text(L"UserID", &SettingsFields::UserID);
    flag(L"isShowNewVersionDlg", &SettingsFields::isShowNewVersionDlg);
    flag(L"isSendStats", &SettingsFields::isSendStats);
    flag(L"isEraseSkippedVer", &SettingsFields::isEraseSkippedVer);
    integer(L"VisibleButtons", INT_MIN, INT_MAX, [](SettingsFields& f, int v) { f.VisibleButtons = v; });
    text(L"lang", &SettingsFields::lang);
    flag(L"manualCheckLater", &SettingsFields::manualCheckLater);
    integer(L"timerUpdate", CHECK_NO, CHECK_MONTHLY, [](SettingsFields& f, int v) { f.timerUpdate = v; });

    timePart(L"m_timerUpdateVal/Day", &SYSTEMTIME::wDay);
    timePart(L"m_timerUpdateVal/DayOfWeek", &SYSTEMTIME::wDayOfWeek);
    timePart(L"m_timerUpdateVal/Hour", &SYSTEMTIME::wHour);
    timePart(L"m_timerUpdateVal/Milliseconds", &SYSTEMTIME::wMilliseconds);
    timePart(L"m_timerUpdateVal/Minute", &SYSTEMTIME::wMinute);
    timePart(L"m_timerUpdateVal/Month", &SYSTEMTIME::wMonth);
    timePart(L"m_timerUpdateVal/Second", &SYSTEMTIME::wSecond);
    timePart(L"m_timerUpdateVal/Year", &SYSTEMTIME::wYear);

    integer(L"proxy/Type", PROXY_NONE, PROXY_SOCKS4, [](SettingsFields& f, int v) { f.proxy.Type = v; });
    proxyText(L"proxy/Ip", &ProxySettings::Ip);
    proxyText(L"proxy/Port", &ProxySettings::Port);
    proxyText(L"proxy/Login", &ProxySettings::Login);
    WString stored;
    if (ReadSettingString(L"proxy/Pass", stored, doc) == S_OK) {
        const WString password = UnprotectPassword(stored);
        found.push_back([password](SettingsFields& f) { f.proxy.Pass = password; });
    }
    return found;
}

}  // namespace

HRESULT CLibSettings::Save()
{
    SettingsFields fields;
    HRESULT notRead;
    {
        platform::ScopedLock hold(m_lock);
        fields = m_fields;
        notRead = m_fileNotRead;
    }
    // The defaults in memory must never replace a file that was not read.
    if (FAILED(notRead))
        return notRead;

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
    // The file is read once, and that one reading decides: a file that is
    // busy or held open for writing (half written, perhaps) is never taken
    // for a malformed one.
    HRESULT notRead = path.empty() ? HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) : doc.Create();
    XmlFileState state = XmlFileState::Unreadable;
    if (SUCCEEDED(notRead)) {
        state = doc.LoadFile(path, &notRead);
        if (state != XmlFileState::Unreadable)
            notRead = S_OK;
    }

    if (state != XmlFileState::Loaded) {
        {
            platform::ScopedLock hold(m_lock);
            m_fileNotRead = notRead;
        }
        SetDefaults();
        return 0;
    }
    const std::vector<Assignment> found = ReadSettingsDocument(doc);
    Modify([&](SettingsFields& live) {
        for (const Assignment& assign : found)
            assign(live);
    });
    platform::ScopedLock hold(m_lock);
    m_fileNotRead = S_OK;
    return 0;
}
