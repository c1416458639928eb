// The dialog base: its modal loop and how it ends, the messages of the
// window's creation, the owner, and the controls bound for each showing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/Handle.h"
#include "platform/WorkerThread.h"
#include "platform/window/Controls.h"
#include "platform/window/Dialog.h"
#include "tests/platform/DialogTestIds.h"

namespace {

using platform::WString;

const UINT WM_CLOSE_REQUEST = WM_USER + 1;  // what the library's update dialogs end on, with -1
const UINT WM_BE_BUSY = WM_APP + 1;         // keeps the dialog's thread busy (below)
const UINT WM_SETTLE = WM_APP + 2;          // repeated until the dialog's queue is empty
const UINT kCommandSeven = 7;               // a command that ends the dialog with 7
const DWORD kBound = 10000;                 // the longest any step may take

// Marks in ProbeDialog::events besides window messages.
const UINT kBusyOver = 0x10000;
const UINT kCommandSevenHandled = 0x10001;

// A dialog that records what reaches it and does what its test asks.
class ProbeDialog : public platform::Dialog {
public:
    explicit ProbeDialog(UINT templateId = IDD_PROBE) : Dialog(templateId) {}

    // Run on the dialog's thread once it is initialised.
    std::function<void(ProbeDialog&)> onInit;
    HWND owner = nullptr;
    POINT minTrackSize{};  // given in WM_GETMINMAXINFO when set
    bool refuseCreation = false;
    bool throwInCreation = false;
    INT_PTR closeResult = 0;  // when set, the close box ends with it

    std::vector<UINT> events;
    HWND window = nullptr;
    bool ownerEnabledAtInit = true;
    bool ownerEnabledAtDestroy = false;
    bool ownerEnabledAtCommand = true;
    bool busyWhenSendArrived = false;
    HWND editAtInit = nullptr;
    HWND okAtInit = nullptr;

    platform::EditControl edit;
    platform::Button ok;
    WString text;
    platform::UniqueHandle busy{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    platform::UniqueHandle idle{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message) {
        case WM_GETMINMAXINFO:
            events.push_back(message);
            if (minTrackSize.x) {
                reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = minTrackSize;
                result = 0;
                return true;
            }
            return false;
        case WM_NCCREATE:
            events.push_back(message);
            return false;
        case WM_CREATE:
            events.push_back(message);
            if (throwInCreation)
                throw std::runtime_error("creation failed");
            if (refuseCreation) {
                result = -1;
                return true;
            }
            return false;
        case WM_CLOSE_REQUEST:
            events.push_back(message);
            End(-1);
            result = 0;
            return true;
        case WM_BE_BUSY:
            BeBusy();
            events.push_back(kBusyOver);
            result = 0;
            return true;
        case WM_SETTLE:
            // Shown and painted, nothing left to do: the loop then waits
            // for input, and only what the test sends can wake it.
            RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0)
                SetEvent(idle.Get());
            else
                Post(WM_SETTLE);
            result = 0;
            return true;
        case WM_DESTROY:
            ownerEnabledAtDestroy = owner && IsWindowEnabled(owner);
            return false;
        default:
            (void)wParam;
            return false;
        }
    }

    BOOL OnInitDialog() override
    {
        events.push_back(WM_INITDIALOG);
        const BOOL result = Dialog::OnInitDialog();
        window = Handle();
        ownerEnabledAtInit = owner && IsWindowEnabled(owner);
        editAtInit = edit.Handle();
        okAtInit = ok.Handle();
        if (onInit)
            onInit(*this);
        return result;
    }

    bool OnCommand(WORD id, WORD code, HWND control) override
    {
        if (id == IDCANCEL)
            ownerEnabledAtCommand = owner && IsWindowEnabled(owner);
        if (id == kCommandSeven) {
            events.push_back(kCommandSevenHandled);
            End(7);
            return true;
        }
        return Dialog::OnCommand(id, code, control);
    }

    void OnClose() override
    {
        if (closeResult)
            End(closeResult);
        else
            Dialog::OnClose();
    }

    void Exchange(platform::DataExchange& exchange) override
    {
        exchange.Control(IDC_PROBE_EDIT, edit);
        exchange.Control(IDOK, ok);
        exchange.Text(IDC_PROBE_EDIT, text);
    }

private:
    // Holds the thread until a message sent by another thread waits in its
    // queue, so that the send arrives while the dialog is busy.
    void BeBusy()
    {
        SetEvent(busy.Get());
        const DWORD start = GetTickCount();
        for (DWORD waited = 0; waited < kBound; waited = GetTickCount() - start) {
            if (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) {
                busyWhenSendArrived = true;
                return;
            }
            // Returns when a sent message arrives; it does not handle it.
            MsgWaitForMultipleObjectsEx(0, nullptr, kBound - waited, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        }
    }
};

// Runs a dialog on a worker thread of its own.
class DialogThread {
public:
    explicit DialogThread(std::shared_ptr<ProbeDialog> dialog) : m_dialog(std::move(dialog))
    {
        m_dialog->onInit = [](ProbeDialog& d) { d.Post(WM_SETTLE); };
        m_thread = platform::WorkerThread::Start([dialog = m_dialog, result = m_result]() -> DWORD {
            *result = dialog->RunModal();
            return 0;
        });
    }
    // The dialog's window once it is up and idle; null when it did not come
    // up.
    HWND WaitUp() const
    {
        return m_thread && WaitForSingleObject(m_dialog->idle.Get(), kBound) == WAIT_OBJECT_0 ? m_dialog->window
                                                                                               : nullptr;
    }
    // True when the modal run ended (within the bound).
    bool WaitEnded() const { return m_thread && m_thread->Wait(kBound); }
    INT_PTR Result() const { return *m_result; }

private:
    std::shared_ptr<ProbeDialog> m_dialog;
    std::shared_ptr<INT_PTR> m_result = std::make_shared<INT_PTR>(-2);
    std::shared_ptr<platform::WorkerThread> m_thread;
};

// A top-level window to own the dialogs, on the test's thread.
class OwnerWindow {
public:
    OwnerWindow()
    {
        RECT rect{100, 100, 400, 300};
        m_window.Create(L"STATIC", L"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, rect, nullptr);
        SetActiveWindow(m_window.Handle());
    }
    ~OwnerWindow() { m_window.Destroy(); }
    HWND Handle() const { return m_window.Handle(); }

private:
    platform::Window m_window;
};

}  // namespace

// The update dialogs are ended from other threads by a posted command
// followed by a sent close request; the command, handled last, must decide,
// however busy the dialog's thread is when the two arrive.
TEST(DialogModalLoop, PostedCommandThenSentCloseRequestEndsWithTheCommand)
{
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(run);
        auto dialog = std::make_shared<ProbeDialog>(IDD_QUIET);
        DialogThread thread(dialog);
        HWND window = thread.WaitUp();
        ASSERT_TRUE(window);

        PostMessageW(window, WM_BE_BUSY, 0, 0);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(dialog->busy.Get(), kBound));
        PostMessageW(window, WM_COMMAND, kCommandSeven, 0);
        auto sender = platform::WorkerThread::Start([window]() -> DWORD {
            return static_cast<DWORD>(SendMessageW(window, WM_CLOSE_REQUEST, 0, 0));
        });
        ASSERT_TRUE(sender);

        ASSERT_TRUE(thread.WaitEnded());
        ASSERT_TRUE(sender->Wait(kBound));
        EXPECT_EQ(7, thread.Result());
        EXPECT_TRUE(dialog->busyWhenSendArrived);
        // The sent request was handled after the busy handler and before the
        // posted command.
        const std::vector<UINT> tail(dialog->events.end() - 3, dialog->events.end());
        EXPECT_EQ((std::vector<UINT>{kBusyOver, WM_CLOSE_REQUEST, kCommandSevenHandled}), tail);
    }
}

// A request sent from another thread is handled inside the loop's wait for
// input; ending must wake that wait, or the dialog would stay up.
TEST(DialogModalLoop, SentCloseRequestAloneEndsWithMinusOne)
{
    auto dialog = std::make_shared<ProbeDialog>(IDD_QUIET);
    DialogThread thread(dialog);
    HWND window = thread.WaitUp();
    ASSERT_TRUE(window);

    EXPECT_EQ(0, SendMessageW(window, WM_CLOSE_REQUEST, 0, 0));
    ASSERT_TRUE(thread.WaitEnded());
    EXPECT_EQ(-1, thread.Result());
    EXPECT_FALSE(IsWindow(window));
}

TEST(DialogModalLoop, WindowMessageSentFromAnotherThreadEndsWithCancel)
{
    auto dialog = std::make_shared<ProbeDialog>(IDD_QUIET);
    DialogThread thread(dialog);
    HWND window = thread.WaitUp();
    ASSERT_TRUE(window);

    SendMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(thread.WaitEnded());
    EXPECT_EQ(IDCANCEL, thread.Result());
}

struct CreationFailure {
    const char* name;
    UINT templateId;
    bool refuse;
    bool throws;
};

class DialogCreationFailure : public ::testing::TestWithParam<CreationFailure> {};

// -1, nothing left behind, the owner enabled again; an exception thrown by
// a handler does not leave the window procedure.
TEST_P(DialogCreationFailure, GivesMinusOne)
{
    const CreationFailure& c = GetParam();
    OwnerWindow owner;
    ProbeDialog dialog(c.templateId);
    dialog.owner = owner.Handle();
    dialog.refuseCreation = c.refuse;
    dialog.throwInCreation = c.throws;
    bool initialised = false;
    dialog.onInit = [&](ProbeDialog&) { initialised = true; };

    EXPECT_EQ(-1, dialog.RunModal(owner.Handle()));
    EXPECT_FALSE(initialised);
    EXPECT_FALSE(dialog.Handle());
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));

    // The object is still usable.
    dialog.refuseCreation = dialog.throwInCreation = false;
    if (c.templateId != IDD_MISSING) {
        dialog.onInit = [](ProbeDialog& d) { d.Post(WM_COMMAND, IDCANCEL, 0); };
        EXPECT_EQ(IDCANCEL, dialog.RunModal(owner.Handle()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogCreationFailure,
                         ::testing::Values(CreationFailure{"MissingTemplate", IDD_MISSING, false, false},
                                           CreationFailure{"CreationRefused", IDD_PROBE, true, false},
                                           CreationFailure{"HandlerThrows", IDD_PROBE, false, true}),
                         [](const ::testing::TestParamInfo<CreationFailure>& info) { return info.param.name; });

// The subclass sees the messages of the window's creation, and what it
// answers there takes effect: the minimum tracking size bounds the first size.
TEST(DialogCreation, CreationMessagesReachTheSubclass)
{
    ProbeDialog dialog(IDD_PROBE);
    dialog.minTrackSize = POINT{640, 480};
    RECT atInit{};
    dialog.onInit = [&](ProbeDialog& d) {
        atInit = d.WindowRect();
        d.Post(WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(IDCANCEL, dialog.RunModal());

    auto at = [&](UINT message) {
        for (size_t i = 0; i < dialog.events.size(); ++i)
            if (dialog.events[i] == message)
                return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at(WM_GETMINMAXINFO), 0);
    ASSERT_GE(at(WM_CREATE), 0);
    EXPECT_LT(at(WM_GETMINMAXINFO), at(WM_NCCREATE));
    EXPECT_LT(at(WM_NCCREATE), at(WM_CREATE));
    EXPECT_LT(at(WM_CREATE), at(WM_INITDIALOG));
    EXPECT_GE(atInit.right - atInit.left, 640);
    EXPECT_GE(atInit.bottom - atInit.top, 480);
}

TEST(DialogOwner, DisabledWhileTheDialogRunsAndEnabledBeforeItIsDestroyed)
{
    OwnerWindow owner;
    ASSERT_TRUE(owner.Handle());
    ASSERT_TRUE(IsWindowEnabled(owner.Handle()));
    ProbeDialog dialog;
    dialog.owner = owner.Handle();
    dialog.onInit = [](ProbeDialog& d) { d.Post(WM_COMMAND, IDCANCEL, 0); };

    EXPECT_EQ(IDCANCEL, dialog.RunModal(owner.Handle()));
    EXPECT_FALSE(dialog.ownerEnabledAtInit);
    EXPECT_FALSE(dialog.ownerEnabledAtCommand);  // in the running loop
    EXPECT_TRUE(dialog.ownerEnabledAtDestroy);
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_EQ(owner.Handle(), GetActiveWindow());
}

TEST(DialogOwner, AnOwnerDisabledBeforeStaysDisabled)
{
    OwnerWindow owner;
    EnableWindow(owner.Handle(), FALSE);
    ProbeDialog dialog;
    dialog.owner = owner.Handle();
    dialog.onInit = [](ProbeDialog& d) { d.Post(WM_COMMAND, IDCANCEL, 0); };
    EXPECT_EQ(IDCANCEL, dialog.RunModal(owner.Handle()));
    EXPECT_FALSE(dialog.ownerEnabledAtDestroy);
    EXPECT_FALSE(IsWindowEnabled(owner.Handle()));
}

struct Ending {
    const char* name;
    std::function<void(ProbeDialog&)> input;  // posted by the dialog to itself once it is up
    INT_PTR closeResult;                      // the close box's result when overridden; 0: the base's
    INT_PTR expected;
};

class DialogEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(DialogEnding, EndsWithItsResult)
{
    const Ending& c = GetParam();
    ProbeDialog dialog;
    dialog.closeResult = c.closeResult;
    dialog.onInit = c.input;
    EXPECT_EQ(c.expected, dialog.RunModal());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogEnding,
    ::testing::Values(
        Ending{"OkButton", [](ProbeDialog& d) { d.ok.Post(BM_CLICK); }, 0, IDOK},
        Ending{"Escape",
               [](ProbeDialog& d) {
                   SetFocus(d.edit.Handle());
                   PostMessageW(d.edit.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
               },
               0, IDCANCEL},
        Ending{"CloseBox", [](ProbeDialog& d) { d.Post(WM_SYSCOMMAND, SC_CLOSE, 0); }, 0, IDCANCEL},
        Ending{"CloseBoxOverridden", [](ProbeDialog& d) { d.Post(WM_SYSCOMMAND, SC_CLOSE, 0); }, 42, 42},
        // The loop looks after each message it dispatched.
        Ending{"FirstPostedEndingCommandEnds",
               [](ProbeDialog& d) {
                   d.Post(WM_COMMAND, IDCANCEL, 0);
                   d.Post(WM_COMMAND, kCommandSeven, 0);
               },
               0, IDCANCEL},
        Ending{"EndedDuringInitialisation", [](ProbeDialog& d) { d.End(5); }, 0, 5}),
    [](const ::testing::TestParamInfo<Ending>& info) { return info.param.name; });

// One object shown twice: the controls are bound anew for each window and
// let go of when it is destroyed; text goes into the controls at the start
// and back into the members with OK.
TEST(DialogControls, BoundForEachShowingAndTextExchanged)
{
    ProbeDialog dialog;
    dialog.text = L"first";
    WString shown;
    dialog.onInit = [&](ProbeDialog& d) {
        shown = d.edit.Text();
        d.edit.SetText(L"typed");
        d.ok.Post(BM_CLICK);
    };
    ASSERT_EQ(IDOK, dialog.RunModal());
    EXPECT_EQ(L"first", shown);
    EXPECT_EQ(L"typed", dialog.text);
    const HWND firstEdit = dialog.editAtInit;
    EXPECT_TRUE(firstEdit);
    EXPECT_TRUE(dialog.okAtInit);
    EXPECT_FALSE(dialog.edit.Handle());
    EXPECT_FALSE(dialog.ok.Handle());
    EXPECT_FALSE(dialog.Handle());

    // Cancel leaves the members as they were.
    dialog.onInit = [&](ProbeDialog& d) {
        shown = d.edit.Text();
        d.edit.SetText(L"dropped");
        d.Post(WM_COMMAND, IDCANCEL, 0);
    };
    ASSERT_EQ(IDCANCEL, dialog.RunModal());
    EXPECT_EQ(L"typed", shown);
    EXPECT_EQ(L"typed", dialog.text);
    EXPECT_TRUE(dialog.editAtInit);
    EXPECT_FALSE(IsWindow(firstEdit));
    EXPECT_FALSE(dialog.edit.Handle());
}
