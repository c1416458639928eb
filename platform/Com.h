// Owners for COM and OLE Automation values: BSTR, VARIANT, SAFEARRAY,
// interface pointers, and the per-thread COM initialisation.
#pragma once

#include <new>
#include <utility>
#include <windows.h>
#include <oleauto.h>

#include "platform/WideString.h"

namespace platform {

// A BSTR owned by this object. Allocation failure throws std::bad_alloc.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const WString& text) : m_value(Allocate(text)) {}
    ~Bstr() { SysFreeString(m_value); }
    Bstr(Bstr&& other) noexcept : m_value(other.Release()) {}
    Bstr& operator=(Bstr&& other) noexcept
    {
        if (this != &other) {
            SysFreeString(m_value);
            m_value = other.Release();
        }
        return *this;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR Get() const { return m_value; }
    BSTR* Out()
    {
        SysFreeString(m_value);
        m_value = nullptr;
        return &m_value;
    }
    BSTR Release() { return std::exchange(m_value, nullptr); }
    WString Text() const { return FromBstr(m_value); }

    static BSTR Allocate(const WString& text)
    {
        BSTR value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!value)
            throw std::bad_alloc();
        return value;
    }

private:
    BSTR m_value = nullptr;
};

// A VARIANT owned by this object and cleared when it goes.
class Variant {
public:
    Variant() { VariantInit(&m_value); }
    ~Variant() { VariantClear(&m_value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* Get() { return &m_value; }
    const VARIANT& Value() const { return m_value; }
    VARIANT* Out()
    {
        VariantClear(&m_value);
        return &m_value;
    }
    // Takes over a VARIANT (the source is left VT_EMPTY).
    void Adopt(VARIANT& source)
    {
        VariantClear(&m_value);
        m_value = source;
        VariantInit(&source);
    }
    VARIANT Detach()
    {
        VARIANT out = m_value;
        VariantInit(&m_value);
        return out;
    }
    // The text of a VT_BSTR VARIANT; empty for any other type.
    WString Text() const { return m_value.vt == VT_BSTR ? FromBstr(m_value.bstrVal) : WString(); }

    static VARIANT MakeBstr(const WString& text)
    {
        VARIANT out;
        VariantInit(&out);
        out.vt = VT_BSTR;
        out.bstrVal = Bstr::Allocate(text);
        return out;
    }
    static VARIANT MakeI4(LONG value)
    {
        VARIANT out;
        VariantInit(&out);
        out.vt = VT_I4;
        out.lVal = value;
        return out;
    }

private:
    VARIANT m_value;
};

// Clears a VARIANT that was passed by value when the scope ends: such
// arguments belong to the callee on every path, refusals included.
class VariantArgument {
public:
    explicit VariantArgument(VARIANT& value) : m_value(value) {}
    ~VariantArgument() { VariantClear(&m_value); }
    VariantArgument(const VariantArgument&) = delete;
    VariantArgument& operator=(const VariantArgument&) = delete;

    bool Is(VARTYPE type) const { return m_value.vt == type; }
    WString Text() const { return m_value.vt == VT_BSTR ? FromBstr(m_value.bstrVal) : WString(); }
    VARIANT& Value() { return m_value; }

private:
    VARIANT& m_value;
};

// A SAFEARRAY owned by this object until it is released to a caller.
class SafeArray {
public:
    SafeArray() = default;
    explicit SafeArray(SAFEARRAY* array) : m_array(array) {}
    ~SafeArray()
    {
        if (m_array)
            SafeArrayDestroy(m_array);
    }
    SafeArray(const SafeArray&) = delete;
    SafeArray& operator=(const SafeArray&) = delete;

    SAFEARRAY* Get() const { return m_array; }
    SAFEARRAY* Release() { return std::exchange(m_array, nullptr); }

private:
    SAFEARRAY* m_array = nullptr;
};

// An interface pointer holding one reference.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_ptr = std::exchange(other.m_ptr, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    T** Out()
    {
        Reset();
        return &m_ptr;
    }
    void Reset()
    {
        if (m_ptr)
            m_ptr->Release();
        m_ptr = nullptr;
    }
    template <typename U>
    HRESULT As(REFIID iid, ComPtr<U>& out) const
    {
        if (!m_ptr)
            return E_POINTER;
        return m_ptr->QueryInterface(iid, reinterpret_cast<void**>(out.Out()));
    }

private:
    T* m_ptr = nullptr;
};

// COM for the current thread for the scope's lifetime. A thread that already
// has COM (in either apartment) keeps it; only an initialisation made here is
// undone here.
class ScopedComInit {
public:
    ScopedComInit() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ScopedComInit()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ScopedComInit(const ScopedComInit&) = delete;
    ScopedComInit& operator=(const ScopedComInit&) = delete;

    // COM can be used on this thread (RPC_E_CHANGED_MODE: it already has
    // the multithreaded apartment, which serves as well).
    bool Usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return m_result; }
    // What to report when COM is not usable.
    HRESULT Failure() const { return FAILED(m_result) ? m_result : CO_E_NOTINITIALIZED; }

private:
    HRESULT m_result;
};

}  // namespace platform
