// The calling thread's last error after a failed system call, in the forms
// the library reports it. A call that fails without setting one must still
// be reported as a failure, never as "no error".
#pragma once

#include <windows.h>

namespace platform {

// A system error code as an HRESULT; E_FAIL for 0.
inline HRESULT ErrorResult(DWORD error)
{
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The last error, or `fallback` when the failed call left none.
inline DWORD LastErrorOr(DWORD fallback)
{
    const DWORD error = GetLastError();
    return error ? error : fallback;
}

// The last error as an HRESULT; E_FAIL when the failed call left none.
inline HRESULT LastErrorResult()
{
    return ErrorResult(GetLastError());
}

// The code OnError reports for a failed HRESULT: the system error it
// carries, or the HRESULT itself when it carries none.
inline DWORD ErrorCodeOf(HRESULT hr)
{
    return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? static_cast<DWORD>(HRESULT_CODE(hr)) : static_cast<DWORD>(hr);
}

}  // namespace platform
