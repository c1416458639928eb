// The settings exports: the host's setters and getters of the preferences,
// in memory only (Settings.xml is written by Update_Close). Each field is
// copied in or out under the settings lock. The frequency's setter also
// stops all work and arms the schedule anew.
#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "engine/settings/LibSettings.h"
#include "engine/host/ParentWindow.h"
#include "engine/lifecycle/FrequencyChange.h"
#include "engine/schedule/Schedule.h"
#include "engine/schedule/ScheduleReport.h"

using platform::VariantArgument;
using platform::WString;

namespace {

// Flags come as VT_BOOL, numbers as VT_INT; a VARIANT of another type is
// refused (and still cleared, by its VariantArgument).
VantrelBool StoreFlag(VARIANT& value, bool SettingsFields::*field)
{
    VariantArgument arg(value);
    if (!arg.Is(VT_BOOL))
        return 0;
    return platform::Guarded(VantrelBool(0), [&] {
        g_settings.Set(field, arg.Value().boolVal != VARIANT_FALSE);
        return VantrelBool(1);
    });
}

VantrelBool StoreText(VARIANT& value, WString SettingsFields::*field, bool upToFirstNull)
{
    VariantArgument arg(value);
    if (!arg.Is(VT_BSTR))
        return 0;
    return platform::Guarded(VantrelBool(0), [&] {
        const BSTR text = arg.Value().bstrVal;
        const WString stored = upToFirstNull ? WString(text ? text : L"") : arg.Text();
        return VantrelBool(g_settings.SetPersistedText(field, stored) ? 1 : 0);
    });
}

// The getters. A VT_BOOL or VT_I4 out-VARIANT is cleared only when it holds
// another type; a text out-VARIANT always. One that cannot be cleared (a
// locked array, a type unknown to the system) is left as it is.
bool Prepare(VARIANT* out, VARTYPE type)
{
    if (!out)
        return false;
    if (type != VT_BSTR && out->vt == type)
        return true;
    return SUCCEEDED(VariantClear(out));
}

void PutFlag(VARIANT* out, bool value)
{
    if (!Prepare(out, VT_BOOL))
        return;
    out->vt = VT_BOOL;
    out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void PutI4(VARIANT* out, int value)
{
    if (!Prepare(out, VT_I4))
        return;
    out->vt = VT_I4;
    out->lVal = value;
}

void PutText(VARIANT* out, const WString& text)
{
    if (!Prepare(out, VT_BSTR))
        return;
    out->bstrVal = platform::Bstr::Allocate(text);
    out->vt = VT_BSTR;
}

void LoadFlag(VARIANT* out, bool SettingsFields::*field)
{
    platform::Guarded([&] { PutFlag(out, g_settings.Get(field)); });
}

}  // namespace

extern "C" {

int WINAPI Update_SetDefault(void)
{
    return platform::Guarded(-1, [] { return g_settings.SetDefaults(); });
}

VantrelBool WINAPI Update_SetLanguage(VARIANT language)
{
    return StoreText(language, &SettingsFields::lang, false);
}

void WINAPI Update_GetLanguage(VARIANT* language)
{
    platform::Guarded([&] { PutText(language, g_settings.GetLanguage()); });
}

VantrelBool WINAPI Update_SetProxy(int type, VARIANT ip, VARIANT port, VARIANT login, VARIANT password)
{
    VariantArgument ipArg(ip);
    VariantArgument portArg(port);
    VariantArgument loginArg(login);
    VariantArgument passwordArg(password);
    if (!ipArg.Is(VT_BSTR) || !portArg.Is(VT_BSTR) || !loginArg.Is(VT_BSTR) || !passwordArg.Is(VT_BSTR))
        return 0;
    return platform::Guarded(VantrelBool(0), [&] {
        ProxySettings proxy;
        proxy.Type = type;
        proxy.Ip = ipArg.Text();
        proxy.Port = portArg.Text();
        proxy.Login = loginArg.Text();
        proxy.Pass = passwordArg.Text();
        return VantrelBool(g_settings.SetProxy(proxy) ? 1 : 0);
    });
}

void WINAPI Update_GetProxy(int* type, VARIANT* ip, VARIANT* port, VARIANT* login, VARIANT* password)
{
    if (!type || !ip || !port || !login || !password)
        return;
    platform::Guarded([&] {
        const ProxySettings proxy = g_settings.Get(&SettingsFields::proxy);
        *type = proxy.Type;
        PutText(ip, proxy.Ip);
        PutText(port, proxy.Port);
        PutText(login, proxy.Login);
        PutText(password, proxy.Pass);
    });
}

VantrelBool WINAPI Update_SetSendStats(VARIANT send)
{
    return StoreFlag(send, &SettingsFields::isSendStats);
}

void WINAPI Update_GetSendStats(VARIANT* send)
{
    LoadFlag(send, &SettingsFields::isSendStats);
}

VantrelBool WINAPI Update_SetWhenCheckForUpdate(VARIANT frequency)
{
    VariantArgument arg(frequency);
    if (!arg.Is(VT_INT))
        return 0;
    return platform::Guarded(VantrelBool(0), [&] {
        ChangeCheckFrequency(arg.Value().intVal);
        return VantrelBool(1);
    });
}

void WINAPI Update_GetWhenCheckForUpdate(VARIANT* frequency)
{
    platform::Guarded([&] { PutI4(frequency, g_settings.Get(&SettingsFields::timerUpdate)); });
}

VantrelBool WINAPI Update_SetParentWnd(HWND window)
{
    return platform::Guarded(VantrelBool(0), [&] { return VantrelBool(AttachParentWindow(window) ? 1 : 0); });
}

VantrelBool WINAPI Update_SetEraseSkippedVer(VARIANT erase)
{
    return StoreFlag(erase, &SettingsFields::isEraseSkippedVer);
}

void WINAPI Update_GetEraseSkippedVer(VARIANT* erase)
{
    LoadFlag(erase, &SettingsFields::isEraseSkippedVer);
}

VantrelBool WINAPI Update_SetIsShowWhatIsNewDlg(VARIANT autoDownload)
{
    return StoreFlag(autoDownload, &SettingsFields::isShowNewVersionDlg);
}

void WINAPI Update_GetIsShowWhatIsNewDlg(VARIANT* autoDownload)
{
    LoadFlag(autoDownload, &SettingsFields::isShowNewVersionDlg);
}

VantrelBool WINAPI Update_SetHowToInstall(VARIANT alwaysWizard)
{
    return StoreFlag(alwaysWizard, &SettingsFields::HowToInstallGUI);
}

void WINAPI Update_GetHowToInstall(VARIANT* alwaysWizard)
{
    LoadFlag(alwaysWizard, &SettingsFields::HowToInstallGUI);
}

VantrelBool WINAPI Update_SetVisibleButtons(VARIANT buttons)
{
    VariantArgument arg(buttons);
    if (!arg.Is(VT_INT))
        return 0;
    return platform::Guarded(VantrelBool(0), [&] {
        g_settings.Set(&SettingsFields::VisibleButtons, arg.Value().intVal);
        return VantrelBool(1);
    });
}

void WINAPI Update_GetVisibleButtons(VARIANT* buttons)
{
    platform::Guarded([&] { PutI4(buttons, g_settings.Get(&SettingsFields::VisibleButtons)); });
}

VantrelBool WINAPI Update_SetProductName(VARIANT name)
{
    return StoreText(name, &SettingsFields::ProductName, true);
}

void WINAPI Update_GetTimer(VARIANT* when, VARIANT* next)
{
    // Neither is cleared first: the host passes them empty.
    platform::Guarded([&] {
        int frequency = 0;
        SYSTEMTIME nextCheck{};
        g_settings.Modify([&](SettingsFields& f) {
            frequency = f.timerUpdate;
            nextCheck = f.m_timerUpdateVal;
        });
        if (when) {
            when->vt = VT_INT;
            when->intVal = frequency;
        }
        if (next) {
            next->bstrVal = platform::Bstr::Allocate(NextCheckTimeText(nextCheck));
            next->vt = VT_BSTR;
        }
    });
}

}  // extern "C"
