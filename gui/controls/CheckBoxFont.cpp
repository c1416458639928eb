#include "gui/controls/CheckBoxFont.h"

#include "gui/metrics/MessageFont.h"

namespace {

// Stands for "the shared font was created": set once the first Create made
// it.
INIT_ONCE g_checkBoxFontCreated = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK CreateCheckBoxFont(PINIT_ONCE, PVOID, PVOID*)
{
    CreateMessageFont(g_checkBoxFont);
    return TRUE;
}

}  // namespace

HFONT SharedCheckBoxFont()
{
    InitOnceExecuteOnce(&g_checkBoxFontCreated, CreateCheckBoxFont, nullptr, nullptr);
    return g_checkBoxFont.Get();
}
