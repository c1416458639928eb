// Update_CheckManual and Update_ShowUpdateDlg.
#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "engine/check/ManualCheck.h"
#include "engine/check/UserChoice.h"

using platform::VariantArgument;

extern "C" {

void WINAPI Update_CheckManual(void)
{
    platform::Guarded([] { CheckManually(); });
}

int WINAPI Update_ShowUpdateDlg(VARIANT whatIsNewUrl)
{
    VariantArgument url(whatIsNewUrl);
    if (!url.Is(VT_BSTR))
        return CHOICE_NONE;
    return platform::Guarded(int(CHOICE_NONE), [&] { return AskUserChoice(url.Text(), nullptr); });
}

}  // extern "C"
