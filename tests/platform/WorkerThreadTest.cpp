// Worker threads: registered while they run, and a body that throws ends its
// thread quietly instead of the host's process.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/WorkerThread.h"

namespace {

// Compares shared pointers, so it looks for this very worker object, whatever other workers run at
// the time.
bool IsRunning(const std::shared_ptr<platform::WorkerThread>& worker)
{
    const auto running = platform::RunningWorkers();
    return std::find(running.begin(), running.end(), worker) != running.end();
}

}  // namespace

TEST(WorkerThread, ABodyThatThrowsEndsItsThreadWithZero)
{
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, go);
    auto worker = platform::WorkerThread::Start([go]() -> DWORD {
        // Keeps the worker running until the test has looked it up; the time limit lets the thread
        // end even if the event is never set.
        WaitForSingleObject(go, 10000);
        throw std::runtime_error("the body failed");
    });
    ASSERT_NE(nullptr, worker);
    EXPECT_TRUE(IsRunning(worker)) << "a running worker is not registered";
    EXPECT_NE(0u, worker->Id());

    SetEvent(go);
    ASSERT_TRUE(worker->Wait(10000));
    // Starts at 1, so the zero expected below can only come from GetExitCodeThread.
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeThread(worker->Handle(), &code));
    EXPECT_EQ(0u, code);
    EXPECT_FALSE(IsRunning(worker)) << "an ended worker is still registered";
    CloseHandle(go);
}

TEST(WorkerThread, TheHandleStaysValidAfterTheThreadEnded)
{
    auto worker = platform::WorkerThread::Start([] { return DWORD(7); });
    ASSERT_NE(nullptr, worker);
    ASSERT_TRUE(worker->Wait(10000));
    // A zero timeout only asks for the state, so it succeeds just because the thread's handle
    // stays signalled after the end.
    EXPECT_TRUE(worker->Wait(0)) << "a second wait on the ended thread";
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(worker->Handle(), &code));
    EXPECT_EQ(7u, code);
}
