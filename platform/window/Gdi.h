// Owners for GDI objects and device contexts, and text measuring.
#pragma once

#include <utility>
#include <windows.h>

#include "platform/WideString.h"

namespace platform {

// A GDI object (font, bitmap, brush, pen) deleted with DeleteObject when its
// owner ends or is given another one. The object must not be selected into a
// device context at that moment; the context owners below restore their
// selections before they end.
template <typename HandleType>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(HandleType handle) : m_handle(handle) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : m_handle(other.Release()) {}
    GdiObject& operator=(GdiObject&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    HandleType Handle() const { return m_handle; }
    bool Valid() const { return m_handle != nullptr; }
    explicit operator bool() const { return Valid(); }
    HandleType Release() { return std::exchange(m_handle, nullptr); }
    void Reset(HandleType handle = nullptr)
    {
        if (m_handle && m_handle != handle)
            DeleteObject(m_handle);
        m_handle = handle;
    }

private:
    HandleType m_handle = nullptr;
};

// A font owned by its object.
class Font : public GdiObject<HFONT> {
public:
    Font() = default;
    explicit Font(HFONT handle) : GdiObject<HFONT>(handle) {}
    // Replaces the held font by one made from `description`; false (holding
    // none) when the system refuses.
    bool Create(const LOGFONTW& description)
    {
        Reset(CreateFontIndirectW(&description));
        return Valid();
    }
};

using Bitmap = GdiObject<HBITMAP>;
using Brush = GdiObject<HBRUSH>;

// A device context for the whole display (CreateDC with the "DISPLAY"
// driver), deleted with its owner. Text measured on it uses the screen's
// resolution.
class DisplayContext {
public:
    DisplayContext() : m_dc(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {}
    ~DisplayContext()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;
    HDC Handle() const { return m_dc; }

private:
    HDC m_dc;
};

// A window's device context (GetDC; null: the screen), released with its
// owner, on the thread that took it.
class WindowContext {
public:
    explicit WindowContext(HWND window = nullptr) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowContext()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;
    HDC Handle() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// The context of one WM_PAINT: BeginPaint here, EndPaint with the owner.
class PaintContext {
public:
    explicit PaintContext(HWND window) : m_window(window), m_paint{}, m_dc(BeginPaint(window, &m_paint)) {}
    ~PaintContext()
    {
        if (m_dc)
            EndPaint(m_window, &m_paint);
    }
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    HDC Handle() const { return m_dc; }
    const RECT& Dirty() const { return m_paint.rcPaint; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint;
    HDC m_dc;
};

// A memory context compatible with `reference`, deleted with its owner.
class MemoryContext {
public:
    explicit MemoryContext(HDC reference) : m_dc(CreateCompatibleDC(reference)) {}
    ~MemoryContext()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    MemoryContext(const MemoryContext&) = delete;
    MemoryContext& operator=(const MemoryContext&) = delete;
    HDC Handle() const { return m_dc; }

private:
    HDC m_dc;
};

// Selects a GDI object into a context for one scope and selects the
// previous one back when the scope ends. Does nothing with a null context
// or object.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object)
        : m_dc(dc), m_previous(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~Selection()
    {
        if (m_dc && m_previous)
            SelectObject(m_dc, m_previous);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The extent of `text` in `font` (null: the context's current font) on a
// fresh display context; (0, 0) when the display cannot be reached.
inline SIZE TextExtentOnDisplay(const WString& text, HFONT font)
{
    SIZE size{};
    DisplayContext dc;
    if (!dc.Handle())
        return size;
    Selection select(dc.Handle(), font);
    if (!GetTextExtentPoint32W(dc.Handle(), text.c_str(), static_cast<int>(text.size()), &size))
        size = SIZE{};
    return size;
}

}  // namespace platform
