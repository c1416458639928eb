// Reference counting and QueryInterface's common end for the COM objects the
// library implements itself (sites, frames, event sinks). An object is made
// with new and starts with one reference, which belongs to its creator; the
// last Release deletes it.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "platform/Com.h"

namespace platform {

class ComObject {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

    ULONG AddRefObject() { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG ReleaseObject()
    {
        LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // The end of every QueryInterface: `found` is the interface asked for
    // (null when this object has none), handed out with a new reference.
    static HRESULT Answer(IUnknown* found, void** out)
    {
        if (!out)
            return E_POINTER;
        *out = found;
        if (!found)
            return E_NOINTERFACE;
        found->AddRef();
        return S_OK;
    }

private:
    LONG m_references = 1;
};

// A new object of type T whose first reference goes to the returned owner.
// Allocation failure throws std::bad_alloc.
template <typename T, typename... Args>
ComPtr<T> MakeComObject(Args&&... args)
{
    ComPtr<T> owner;
    *owner.Out() = new T(std::forward<Args>(args)...);
    return owner;
}

}  // namespace platform
