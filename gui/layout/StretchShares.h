// How a row or a column shares its surplus among its stretch items.
#pragma once

#include <algorithm>

// The surplus per unit of weight, in single precision (the shares must come
// out the same on every build, which is why the kit is built with SSE
// arithmetic).
inline float StretchFactor(int extra, unsigned sumStretch)
{
    return static_cast<float>(extra) / static_cast<float>(sumStretch);
}

// One item's share: its weight times the factor rounded half up, capped at
// what is left, so that what earlier items gained by rounding up is taken
// from the later ones.
inline int StretchShare(unsigned stretch, float factor, int remaining)
{
    if (remaining == 0)
        return 0;
    const float product = static_cast<float>(stretch) * factor;
    return std::min(remaining, static_cast<int>(static_cast<double>(product) + 0.5));
}
