/*
 * Describes 32-bit top-down bitmaps and creates them from that same description, so header and
 * pixel memory agree on row order.
 */
#include "gui/images/TopDownDib.h"

BITMAPINFO TopDownDibInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: the first row is the top one
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

platform::Bitmap CreateTopDownDib(int width, int height, void*& pixels)
{
    pixels = nullptr;
    const BITMAPINFO info = TopDownDibInfo(width, height);
    // The section owns the memory behind `pixels`: the pointer is good only while the returned
    // bitmap lives.
    platform::Bitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!dib || !pixels) {
        pixels = nullptr;
        return platform::Bitmap();
    }
    return dib;
}
