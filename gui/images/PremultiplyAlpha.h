// Turning a bitmap's straight alpha into the premultiplied alpha that
// AlphaBlend expects.
#pragma once

#include <windows.h>

// Multiplies the blue, green and red byte of every pixel of the 32-bit
// `bitmap` (width x height) by its alpha (c * a / 255, truncated); alpha
// stays. `dc` is any context the bitmap's pixels can be read through; the
// bitmap must not be selected into a context. False, with the bitmap
// unchanged, when it is not 32 bits per pixel or its pixels cannot be read
// or written.
bool PremultiplyAlpha(HDC dc, HBITMAP bitmap, int width, int height);
