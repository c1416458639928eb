#include "tests/support/HandleCount.h"

#include <cstdint>
#include <windows.h>

namespace testenv {

size_t CountProcessHandles()
{
    // Handle values are multiples of 4, and a new handle takes the lowest
    // free entry of the table, so the handles of a program that never held
    // thousands at once lie below the first long run of free values. The
    // run searched for is longer than any gap these tests leave.
    constexpr uintptr_t kStep = 4;
    constexpr uintptr_t kFreeRunThatEnds = 4096;
    size_t held = 0;
    uintptr_t freeRun = 0;
    for (uintptr_t value = kStep; freeRun < kFreeRunThatEnds; value += kStep) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++held;
            freeRun = 0;
        } else {
            ++freeRun;
        }
    }
    return held;
}

}  // namespace testenv
