#include "gui/images/BitmapScaling.h"

#include <wincodec.h>

#include "platform/Com.h"
#include "platform/Gdi.h"

HBITMAP ScaleBitmapWic(HBITMAP source, int width, int height)
{
    if (!source || width <= 0 || height <= 0 || width > 0x4000 || height > 0x4000)
        return nullptr;
    platform::ScopedComInit com;
    if (!com.Usable())
        return nullptr;
    platform::ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Out()))))
        return nullptr;
    platform::ComPtr<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromHBITMAP(source, nullptr, WICBitmapUseAlpha, bitmap.Out())))
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as WIC copies the rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    platform::Bitmap scaled(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!scaled || !pixels)
        return nullptr;
    platform::ComPtr<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
        FAILED(scaler->Initialize(bitmap.Get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                  WICBitmapInterpolationModeFant)))
        return nullptr;
    const WICRect whole{0, 0, width, height};
    const UINT stride = static_cast<UINT>(width) * 4;
    if (FAILED(scaler->CopyPixels(&whole, stride, stride * static_cast<UINT>(height),
                                  static_cast<BYTE*>(pixels))))
        return nullptr;
    GdiFlush();
    return scaled.Detach();
}
