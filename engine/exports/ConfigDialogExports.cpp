// Update_ShowConfigDlg.
#include "include/VantrelUpdate.h"
#include "platform/ExportBarrier.h"
#include "engine/lifecycle/ConfigDialog.h"

extern "C" {

void WINAPI Update_ShowConfigDlg(void)
{
    platform::Guarded([] { ShowConfigDialog(); });
}

}  // extern "C"
