#include "engine/check/UpdateDialogs.h"

#include <atomic>

#include "dialogs/NewVersionDialog.h"
#include "dialogs/SilentUpdateDialog.h"

namespace {

std::atomic<SilentUpdateAnswer> g_silentAnswerForTests{nullptr};

}  // namespace

int ShowNewVersionDialog(const platform::WString& whatsNewUrl)
{
    return RunNewVersionDialog(whatsNewUrl);
}

int ShowSilentUpdateDialog()
{
    if (const SilentUpdateAnswer answer = g_silentAnswerForTests.load())
        return answer();
    return RunSilentUpdateDialog();
}

SilentUpdateAnswer SetSilentUpdateAnswerForTests(SilentUpdateAnswer answer)
{
    return g_silentAnswerForTests.exchange(answer);
}
