/*
 * Rewrites a bitmap's pixels in place: the bitmap's own header is checked against the caller's
 * size, the pixels are copied out as 32-bit rows, scaled, and written back. The bitmap is not
 * touched before the final SetDIBits.
 */
#include "gui/images/PremultiplyAlpha.h"

#include <new>
#include <vector>

bool PremultiplyAlpha(HDC dc, HBITMAP bitmap, int width, int height)
{
    // The cap of 0x4000 a side bounds the buffer at 16384 * 16384 * 4 = 2^30 bytes, which still
    // fits a 32-bit size_t.
    if (!dc || !bitmap || width <= 0 || height <= 0 || width > 0x4000 || height > 0x4000)
        return false;
    // The header, with room for a colour table behind it.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } described{};
    described.header.biSize = sizeof(described.header);
    // With biBitCount 0 and no buffer, GetDIBits only reports the bitmap's format and converts
    // nothing.
    if (!GetDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&described), DIB_RGB_COLORS) ||
        described.header.biBitCount != 32)
        return false;
    // The pixels are read into a buffer of the size given: it must be the
    // bitmap's own.
    const LONG describedHeight = described.header.biHeight < 0 ? -described.header.biHeight
                                                                : described.header.biHeight;
    if (described.header.biWidth != width || describedHeight != height)
        return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> pixels;
    try {
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const UINT rows = static_cast<UINT>(height);
    if (GetDIBits(dc, bitmap, 0, rows, pixels.data(), &info, DIB_RGB_COLORS) != static_cast<int>(rows))
        return false;
    // Bytes lie as blue, green, red, alpha. A channel of 200 at alpha 128 becomes 25600 / 255 =
    // 100; a second run would darken it again.
    for (size_t at = 0; at < pixels.size(); at += 4) {
        const unsigned alpha = pixels[at + 3];
        for (size_t channel = 0; channel < 3; ++channel)
            pixels[at + channel] = static_cast<BYTE>(pixels[at + channel] * alpha / 255);
    }
    return SetDIBits(dc, bitmap, 0, rows, pixels.data(), &info, DIB_RGB_COLORS) == static_cast<int>(rows);
}
