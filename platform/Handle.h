// Owners for kernel handles and memory that system calls allocate.
#pragma once

#include <utility>
#include <windows.h>

namespace platform {

// A kernel handle closed with CloseHandle. NULL and INVALID_HANDLE_VALUE
// both mean "none", since the system uses either depending on the call.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE value) : m_value(value) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE Get() const { return m_value; }
    bool Valid() const { return m_value && m_value != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return Valid(); }
    HANDLE Release() { return std::exchange(m_value, nullptr); }
    void Reset(HANDLE value = nullptr)
    {
        if (Valid())
            CloseHandle(m_value);
        m_value = value;
    }

private:
    HANDLE m_value = nullptr;
};

// HLOCAL memory handed out by calls such as FormatMessageW or
// CryptProtectData.
class LocalMemory {
public:
    LocalMemory() = default;
    ~LocalMemory()
    {
        if (m_memory)
            LocalFree(m_memory);
    }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    void Reset(void* memory)
    {
        if (m_memory)
            LocalFree(m_memory);
        m_memory = memory;
    }
    void* Get() const { return m_memory; }

private:
    void* m_memory = nullptr;
};

}  // namespace platform
