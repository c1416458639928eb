// The busy guard: one holder at a time, not recursive, and released by
// whichever thread ends the work.
#include <gtest/gtest.h>

#include <thread>

#include "platform/Sync.h"

TEST(BusyGuard, IsReleasedByTheThreadThatEndsTheWork)
{
    platform::BusyGuard guard;
    ASSERT_TRUE(guard.TryAcquire());
    EXPECT_FALSE(guard.TryAcquire()) << "a second try on the holding thread succeeded";

    // Another thread finds it busy, then ends the work and releases it.
    bool busyThere = false;
    std::thread([&] {
        busyThere = !guard.TryAcquire();
        guard.Release();
    }).join();
    EXPECT_TRUE(busyThere);

    EXPECT_TRUE(guard.TryAcquire()) << "the release from another thread did not count";
    guard.Release();
}

TEST(BusyGuard, AScopeHoldsOnlyWhatItObtained)
{
    platform::BusyGuard guard;
    {
        platform::BusyScope first(guard);
        ASSERT_TRUE(first.Held());
        platform::BusyScope second(guard);
        EXPECT_FALSE(second.Held());
    }  // the second scope releases nothing, the first releases its hold
    platform::BusyScope again(guard);
    EXPECT_TRUE(again.Held());
    platform::BusyScope more(guard);
    EXPECT_FALSE(more.Held()) << "a scope that did not hold released the guard";
}
