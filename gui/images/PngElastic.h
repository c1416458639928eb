// A picture that comes in two designed sizes, scaled to the screen's DPI
// and drawn with its per-pixel alpha.
#pragma once

#include <memory>
#include <windows.h>

#include "gui/Geometry.h"
#include "gui/images/DrawableImage.h"
#include "platform/Gdi.h"

namespace corvane::gui {

class CPngElastic : public IDrawableImage {
public:
    CPngElastic();
    ~CPngElastic() override;
    CPngElastic(const CPngElastic&) = delete;
    CPngElastic& operator=(const CPngElastic&) = delete;

    // Which side picture serves a screen of `dpiPercent`: the one designed
    // for 100 % up to 100 %, the one designed for 200 % above.
    struct SidePicture {
        UINT resourceId;
        int designPercent;
    };
    static SidePicture SidePictureFor(int dpiPercent);

    // The side picture loaded for a screen of `dpiPercent`; empty when it
    // could not be loaded (the caller goes on without a picture).
    static std::shared_ptr<CPngElastic> CreateForDpi(int dpiPercent);

    // Loads the PNG resource `resourceId` of this module, designed for
    // `designPercent`, and scales it to `targetPercent` (0: as designed).
    // False when the resource is missing or does not decode. When scaling
    // fails the picture is still drawn at the target size, stretched.
    bool LoadScaled(UINT resourceId, int designPercent, int targetPercent);

    CSize GetSize() const override { return CSize(m_width, m_height); }
    // Draws with alpha blending; does nothing without a context or picture.
    // The bitmap's pixels are premultiplied once, at the first drawing that
    // manages it.
    void Draw(HDC dc, int x, int y) override;

    // The size of the bitmap that is drawn (the scaled copy when there is
    // one): equal to GetSize unless the scaling failed.
    CSize BitmapSize() const;

private:
    struct PngImageData;

    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<PngImageData> m_pImage;
};

}  // namespace corvane::gui
