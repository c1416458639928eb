// No exception may leave an export, a thread procedure, a window procedure
// or a call into the host: an exception crossing the module boundary kills
// the host process. Each of them runs its body through Guarded, which ends
// the call with the given failure result instead. VARIANTs that belong to the
// call are cleared by their owners (VariantArgument) during the unwinding.
#pragma once

#include <utility>

namespace platform {

template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

template <typename Body>
void Guarded(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace platform
