#include "engine/schedule/RefusalBox.h"

#include "engine/host/Application.h"
#include "engine/host/LibraryBoxes.h"
#include "engine/settings/LibSettings.h"
#include "engine/settings/LocalizedString.h"

void ShowRefusalBox(UINT textId)
{
    platform::WString text;
    LoadLocalizedString(text, textId, ConfiguredLanguageId());
    const platform::WString caption = g_settings.GetProductName();
    ShowLibraryBox(theApp.GetMainWnd(), text, caption, MB_OK | MB_ICONINFORMATION);
}
