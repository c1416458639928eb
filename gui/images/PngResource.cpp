#include "gui/images/PngResource.h"

#include <cstring>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include "gui/images/GdiPlusSession.h"
#include "platform/Com.h"

namespace {

using namespace Gdiplus;

// A GDI+ bitmap disposed with the scope.
class GpBitmapOwner {
public:
    GpBitmapOwner() = default;
    ~GpBitmapOwner()
    {
        if (m_bitmap)
            DllExports::GdipDisposeImage(m_bitmap);
    }
    GpBitmapOwner(const GpBitmapOwner&) = delete;
    GpBitmapOwner& operator=(const GpBitmapOwner&) = delete;
    GpBitmap* Get() const { return m_bitmap; }
    GpBitmap** Out() { return &m_bitmap; }

private:
    GpBitmap* m_bitmap = nullptr;
};

// The pixels of a GDI+ bitmap locked for reading as straight-alpha BGRA.
class LockedBits {
public:
    LockedBits(GpBitmap* bitmap, UINT width, UINT height) : m_bitmap(bitmap)
    {
        const GpRect whole(0, 0, static_cast<INT>(width), static_cast<INT>(height));
        m_locked = DllExports::GdipBitmapLockBits(bitmap, &whole, ImageLockModeRead, PixelFormat32bppARGB,
                                                  &m_data) == Ok;
    }
    ~LockedBits()
    {
        if (m_locked)
            DllExports::GdipBitmapUnlockBits(m_bitmap, &m_data);
    }
    LockedBits(const LockedBits&) = delete;
    LockedBits& operator=(const LockedBits&) = delete;
    bool Locked() const { return m_locked; }
    const BitmapData& Data() const { return m_data; }

private:
    GpBitmap* m_bitmap;
    BitmapData m_data{};
    bool m_locked = false;
};

}  // namespace

bool LoadPngResource(HMODULE module, UINT id, platform::Bitmap& out)
{
    out.Reset();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = resource ? SizeofResource(module, resource) : 0;
    if (!bytes || size == 0)
        return false;

    GdiPlusSession gdiPlus;
    if (!gdiPlus.Started())
        return false;
    // The stream holds its own copy of the bytes.
    platform::ComPtr<IStream> stream;
    *stream.Out() = SHCreateMemStream(static_cast<const BYTE*>(bytes), size);
    if (!stream)
        return false;
    GpBitmapOwner decoded;
    if (DllExports::GdipCreateBitmapFromStream(stream.Get(), decoded.Out()) != Ok)
        return false;
    UINT width = 0;
    UINT height = 0;
    if (DllExports::GdipGetImageWidth(decoded.Get(), &width) != Ok ||
        DllExports::GdipGetImageHeight(decoded.Get(), &height) != Ok || width == 0 || height == 0 ||
        width > 0x4000 || height > 0x4000)
        return false;
    LockedBits bits(decoded.Get(), width, height);
    if (!bits.Locked())
        return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as GDI+ gives the rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    platform::Bitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!dib || !pixels)
        return false;
    const BitmapData& data = bits.Data();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (UINT row = 0; row < height; ++row) {
        std::memcpy(static_cast<BYTE*>(pixels) + row * rowBytes,
                    static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(row) * data.Stride, rowBytes);
    }
    GdiFlush();
    out = std::move(dib);
    return true;
}
