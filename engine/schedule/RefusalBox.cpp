#include "engine/schedule/RefusalBox.h"

#include "engine/module/Application.h"
#include "engine/settings/LibSettings.h"
#include "engine/module/StopState.h"
#include "engine/settings/LocalizedString.h"

void ShowRefusalBox(UINT textId)
{
    if (IsStopping())
        return;
    platform::WString text;
    LoadLocalizedString(text, textId, ConfiguredLanguageId());
    const platform::WString caption = g_settings.GetProductName();
    MessageBoxW(theApp.GetMainWnd(), text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}
