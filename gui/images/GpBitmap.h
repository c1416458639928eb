// A GDI+ bitmap with its owner.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// A GDI+ bitmap disposed with its owner. Made and used while a
// GdiPlusSession holds GDI+.
class GpBitmapOwner {
public:
    GpBitmapOwner() = default;
    ~GpBitmapOwner() { Reset(); }
    GpBitmapOwner(const GpBitmapOwner&) = delete;
    GpBitmapOwner& operator=(const GpBitmapOwner&) = delete;

    Gdiplus::GpBitmap* Get() const { return m_bitmap; }
    // For the call that makes the bitmap; the one held must be empty.
    Gdiplus::GpBitmap** Out() { return &m_bitmap; }
    // Disposes the bitmap now.
    void Reset()
    {
        if (m_bitmap)
            Gdiplus::DllExports::GdipDisposeImage(m_bitmap);
        m_bitmap = nullptr;
    }

private:
    Gdiplus::GpBitmap* m_bitmap = nullptr;
};
