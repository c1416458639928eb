#include "engine/check/UpdateDialogs.h"

#include <atomic>

#include "include/VantrelUpdate.h"

namespace {

std::atomic<SilentUpdateAnswer> g_silentAnswerForTests{nullptr};

}  // namespace

int ShowNewVersionDialog(const platform::WString& whatsNewUrl)
{
    (void)whatsNewUrl;
    // The new-version dialog is not part of the library yet: it cannot be
    // created, which ends it as remind me later.
    return CHOICE_REMIND_LATER;
}

int ShowSilentUpdateDialog()
{
    if (const SilentUpdateAnswer answer = g_silentAnswerForTests.load())
        return answer();
    // The silent-update dialog is not part of the library yet: it cannot be
    // created, which gives -1.
    return -1;
}

SilentUpdateAnswer SetSilentUpdateAnswerForTests(SilentUpdateAnswer answer)
{
    return g_silentAnswerForTests.exchange(answer);
}
