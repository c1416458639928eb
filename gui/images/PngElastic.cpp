#include "gui/images/PngElastic.h"

#include "gui/images/BitmapScaling.h"
#include "gui/images/PngResource.h"
#include "gui/images/PremultiplyAlpha.h"
#include "platform/ModulePath.h"
#include "resources/resource_ids.h"

namespace corvane::gui {

struct CPngElastic::PngImageData {
    platform::Bitmap png;     // decoded, straight alpha
    platform::Bitmap scaled;  // the scaled copy, when there is one
    HBITMAP hDrawBitmap = nullptr;  // png or scaled
    bool premultiplied = false;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
};

CPngElastic::CPngElastic() : m_pImage(std::make_unique<PngImageData>()) {}

CPngElastic::~CPngElastic() = default;

CPngElastic::SidePicture CPngElastic::SidePictureFor(int dpiPercent)
{
    if (dpiPercent <= 100)
        return {IDB_SIDE_PANEL_100, 100};
    return {IDB_SIDE_PANEL_200, 200};
}

std::shared_ptr<CPngElastic> CPngElastic::CreateForDpi(int dpiPercent)
{
    auto image = std::make_shared<CPngElastic>();
    const SidePicture picture = SidePictureFor(dpiPercent);
    if (!image->LoadScaled(picture.resourceId, picture.designPercent, dpiPercent))
        return nullptr;
    return image;
}

bool CPngElastic::LoadScaled(UINT resourceId, int designPercent, int targetPercent)
{
    PngImageData& image = *m_pImage;
    image = PngImageData();
    m_width = m_height = 0;
    if (!LoadPngResource(platform::ThisModule(), resourceId, image.png))
        return false;
    image.hDrawBitmap = image.png.Get();
    BITMAP described{};
    if (!GetObjectW(image.png.Get(), sizeof(described), &described))
        described = BITMAP{};
    const int w = described.bmWidth;
    const int h = described.bmHeight < 0 ? -described.bmHeight : described.bmHeight;
    m_width = image.bitmapWidth = w;
    m_height = image.bitmapHeight = h;
    if (targetPercent == 0 || targetPercent == designPercent || designPercent == 0)
        return true;

    const double ratio = static_cast<double>(targetPercent) / designPercent;
    const int nw = static_cast<int>(w * ratio);
    const int nh = static_cast<int>(h * ratio);
    image.scaled.Reset(ScaleBitmapWic(image.png.Get(), nw, nh));
    if (image.scaled) {
        image.hDrawBitmap = image.scaled.Get();
        image.bitmapWidth = nw;
        image.bitmapHeight = nh;
    }
    m_width = nw;
    m_height = nh;
    return true;
}

CSize CPngElastic::BitmapSize() const
{
    return CSize(m_pImage->bitmapWidth, m_pImage->bitmapHeight);
}

void CPngElastic::Draw(HDC dc, int x, int y)
{
    PngImageData& image = *m_pImage;
    if (!dc || !image.hDrawBitmap)
        return;
    platform::MemoryDC memory(dc);
    if (!memory)
        return;
    // Before the bitmap is selected: its pixels cannot be read or written
    // while it is.
    if (!image.premultiplied)
        image.premultiplied =
            PremultiplyAlpha(memory.Get(), image.hDrawBitmap, image.bitmapWidth, image.bitmapHeight);
    platform::SelectedObject selected(memory.Get(), image.hDrawBitmap);
    if (!selected.Selected())
        return;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, m_width, m_height, memory.Get(), 0, 0, image.bitmapWidth, image.bitmapHeight, blend);
}

}  // namespace corvane::gui
