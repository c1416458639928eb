// The statistics-store exports: thin wrappers around g_statistics.
#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "engine/net/StatsSender.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/Statistics.h"

using platform::VariantArgument;
using platform::WString;

extern "C" {

VantrelBool WINAPI Stats_Add(VARIANT tag, VARIANT value)
{
    VariantArgument tagArg(tag);
    VariantArgument valueArg(value);
    if (!tagArg.Is(VT_BSTR) || !valueArg.Is(VT_BSTR))
        return 0;
    const bool stored =
        platform::Guarded(false, [&] { return g_statistics.AddRecord(tagArg.Text(), valueArg.Text()); });
    return stored ? 1 : 0;
}

void WINAPI Stats_Clear(void)
{
    platform::Guarded([] { g_statistics.ResetFile(); });
}

VARIANT WINAPI Stats_UserID(void)
{
    VARIANT failure;
    VariantInit(&failure);
    return platform::Guarded(failure, [] {
        // Before Update_Init no settings are attached: the empty text, so
        // that the host still gets the VT_BSTR it expects.
        CLibSettings* const settings = g_statistics.m_pSettings.load();
        const WString id = settings ? settings->Get(&SettingsFields::UserID) : WString();
        return platform::Variant::MakeBstr(id);
    });
}

void WINAPI Stats_Send(void)
{
    platform::Guarded([] { StartSendStatsThread(); });
}

}  // extern "C"
