// Owners for kernel handles and the other resources that system calls hand
// out: one generic owner, and the kinds the library uses.
#pragma once

#include <utility>
#include <windows.h>

namespace platform {

// Owns one resource of the kind `Traits` describes: its type (`Type`), the
// value that means "none" (`Empty()`), which values are real (`IsValid`)
// and how one is given back (`Free`). Freed when the owner goes or is reset.
template <typename Traits>
class UniqueResource {
public:
    using Type = typename Traits::Type;

    UniqueResource() = default;
    explicit UniqueResource(Type value) : m_value(value) {}
    ~UniqueResource() { Reset(); }
    UniqueResource(UniqueResource&& other) noexcept : m_value(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    Type Get() const { return m_value; }
    bool Valid() const { return Traits::IsValid(m_value); }
    explicit operator bool() const { return Valid(); }
    // For a call that hands out a new resource: the old one is freed first.
    Type* Out()
    {
        Reset();
        return &m_value;
    }
    Type Release() { return std::exchange(m_value, Traits::Empty()); }
    void Reset(Type value = Traits::Empty())
    {
        if (Valid())
            Traits::Free(m_value);
        m_value = value;
    }

private:
    Type m_value = Traits::Empty();
};

// A kernel handle closed with CloseHandle. NULL and INVALID_HANDLE_VALUE
// both mean "none", since the system uses either depending on the call.
struct KernelHandleTraits {
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type value) { return value && value != INVALID_HANDLE_VALUE; }
    static void Free(Type value) { CloseHandle(value); }
};
using UniqueHandle = UniqueResource<KernelHandleTraits>;

// A directory search from FindFirstFileW, closed with FindClose.
struct FileSearchTraits {
    using Type = HANDLE;
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type value) { return value != INVALID_HANDLE_VALUE; }
    static void Free(Type value) { FindClose(value); }
};
using FileSearch = UniqueResource<FileSearchTraits>;

// HLOCAL memory handed out by calls such as FormatMessageW or
// CryptProtectData.
struct LocalMemoryTraits {
    using Type = void*;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type value) { return value != nullptr; }
    static void Free(Type value) { LocalFree(value); }
};
using LocalMemory = UniqueResource<LocalMemoryTraits>;

}  // namespace platform
