// Owners for GDI objects and device contexts. Each releases what it holds
// the way the system asks for that kind: DeleteObject for fonts and bitmaps,
// DeleteDC for a created context, ReleaseDC for a window's context.
#pragma once

#include <utility>
#include <windows.h>

namespace platform {

// A font, bitmap or brush deleted with DeleteObject. Constant-initialised
// when empty, so a global of this type needs no construction at load.
template <typename Handle>
class GdiObject {
public:
    constexpr GdiObject() = default;
    explicit GdiObject(Handle handle) : m_handle(handle) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : m_handle(other.Detach()) {}
    GdiObject& operator=(GdiObject&& other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Takes over `handle`; the object held before is deleted.
    void Reset(Handle handle = nullptr)
    {
        if (m_handle && m_handle != handle)
            DeleteObject(m_handle);
        m_handle = handle;
    }
    Handle Detach() { return std::exchange(m_handle, nullptr); }

private:
    Handle m_handle = nullptr;
};

using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;
using Brush = GdiObject<HBRUSH>;

// A device context made with CreateDC or CreateCompatibleDC.
class CreatedDC {
public:
    CreatedDC() = default;
    explicit CreatedDC(HDC dc) : m_dc(dc) {}
    ~CreatedDC()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    CreatedDC(const CreatedDC&) = delete;
    CreatedDC& operator=(const CreatedDC&) = delete;

    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HDC m_dc = nullptr;
};

// A context for the whole display, for measuring text: it depends on no
// window and may be made on any thread.
class DisplayDC : public CreatedDC {
public:
    DisplayDC() : CreatedDC(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {}
};

// A memory context compatible with `dc`, for drawing from a bitmap.
class MemoryDC : public CreatedDC {
public:
    explicit MemoryDC(HDC dc) : CreatedDC(CreateCompatibleDC(dc)) {}
};

// The screen's context (GetDC of no window), released when the scope ends.
class ScreenDC {
public:
    ScreenDC() : m_dc(GetDC(nullptr)) {}
    ~ScreenDC()
    {
        if (m_dc)
            ReleaseDC(nullptr, m_dc);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;

    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HDC m_dc;
};

// Selects an object into a context and selects the previous one back when
// the scope ends. A null object or context selects nothing.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object)
        : m_dc(dc), m_previous(dc && object ? SelectObject(dc, object) : nullptr)
    {
    }
    ~SelectedObject()
    {
        if (m_previous && m_previous != HGDI_ERROR)
            SelectObject(m_dc, m_previous);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

    // False when the object could not be selected.
    bool Selected() const { return m_previous && m_previous != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

}  // namespace platform
