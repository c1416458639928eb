// An image that knows its size and draws itself.
#pragma once

#include <windows.h>

#include "gui/Geometry.h"

namespace corvane::gui {

class IDrawableImage {
public:
    virtual ~IDrawableImage() = default;
    // The size the image is drawn at.
    virtual CSize GetSize() const = 0;
    // Draws the image with its top-left corner at (x, y) of `dc`.
    virtual void Draw(HDC dc, int x, int y) = 0;
};

}  // namespace corvane::gui
