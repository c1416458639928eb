#include "gui/images/GdiPlusSession.h"

#include <windows.h>
#include <gdiplus.h>

namespace {

// Constant-initialised: usable from the first session on, whatever the
// order in which the module's globals are built.
SRWLOCK g_lock = SRWLOCK_INIT;
int g_users = 0;
ULONG_PTR g_token = 0;

class Exclusive {
public:
    Exclusive() { AcquireSRWLockExclusive(&g_lock); }
    ~Exclusive() { ReleaseSRWLockExclusive(&g_lock); }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;
};

}  // namespace

GdiPlusSession::GdiPlusSession()
{
    Exclusive hold;
    if (g_users == 0) {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&g_token, &input, nullptr) != Gdiplus::Ok)
            return;
    }
    ++g_users;
    m_started = true;
}

GdiPlusSession::~GdiPlusSession()
{
    if (!m_started)
        return;
    Exclusive hold;
    if (--g_users == 0) {
        Gdiplus::GdiplusShutdown(g_token);
        g_token = 0;
    }
}

int GdiPlusSession::Users()
{
    Exclusive hold;
    return g_users;
}
