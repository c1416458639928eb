#include "engine/host/LibraryBoxes.h"

#include <vector>

#include "platform/Sync.h"
#include "platform/WorkerThread.h"
#include "engine/host/StopState.h"

namespace {

// A box being shown: its thread, and its window once it exists.
struct ShownBox {
    DWORD threadId;
    HWND window;
};

struct BoxRegistry {
    platform::CriticalSection lock;
    std::vector<ShownBox> boxes;
};

// Built when the module loads, not on first use: a function's static would
// take the runtime's guard lock, whose semaphore the static runtime never
// closes, and so leave a handle behind at every unload.
BoxRegistry g_boxRegistry;

BoxRegistry& Registry()
{
    return g_boxRegistry;
}

void EndBox(HWND window)
{
    PostMessageW(window, WM_COMMAND, IDOK, 0);
}

bool IsDialogWindow(HWND window)
{
    wchar_t className[16] = L"";
    return GetClassNameW(window, className, 16) > 0 && lstrcmpW(className, L"#32770") == 0;
}

// Watches the calling thread's windows while its box comes up: the box's
// window is the first dialog window activated on it.
LRESULT CALLBACK WatchBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        const DWORD self = GetCurrentThreadId();
        bool registered = false;
        {
            BoxRegistry& registry = Registry();
            platform::ScopedLock hold(registry.lock);
            for (ShownBox& box : registry.boxes) {
                if (box.threadId == self && !box.window && IsDialogWindow(window)) {
                    box.window = window;
                    registered = true;
                }
            }
        }
        // A stop that began while the box was being made has not seen its
        // window: it ends here instead.
        if (registered && (IsStopping() || platform::CurrentWorkerCancelled()))
            EndBox(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class BoxRegistration {
public:
    BoxRegistration() : m_threadId(GetCurrentThreadId())
    {
        BoxRegistry& registry = Registry();
        platform::ScopedLock hold(registry.lock);
        registry.boxes.push_back(ShownBox{m_threadId, nullptr});
        m_hook = SetWindowsHookExW(WH_CBT, &WatchBox, nullptr, m_threadId);
    }
    ~BoxRegistration()
    {
        if (m_hook)
            UnhookWindowsHookEx(m_hook);
        BoxRegistry& registry = Registry();
        platform::ScopedLock hold(registry.lock);
        for (auto box = registry.boxes.begin(); box != registry.boxes.end(); ++box) {
            if (box->threadId == m_threadId) {
                registry.boxes.erase(box);
                break;
            }
        }
    }
    BoxRegistration(const BoxRegistration&) = delete;
    BoxRegistration& operator=(const BoxRegistration&) = delete;

    bool Watching() const { return m_hook != nullptr; }

private:
    DWORD m_threadId;
    HHOOK m_hook = nullptr;
};

}  // namespace

int ShowLibraryBox(HWND owner, const platform::WString& text, const platform::WString& caption, UINT style)
{
    if (IsStopping() || platform::CurrentWorkerCancelled())
        return 0;
    BoxRegistration registration;
    // A box the stop routine could not reach is not shown.
    if (!registration.Watching())
        return 0;
    if (IsStopping())
        return 0;
    return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

void EndLibraryBoxes()
{
    BoxRegistry& registry = Registry();
    platform::ScopedLock hold(registry.lock);
    for (const ShownBox& box : registry.boxes) {
        if (box.window)
            EndBox(box.window);
    }
}
