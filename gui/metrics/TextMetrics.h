// Text measured in a font: a font's base units (the extent of "A"), dialog
// units converted with them, and the common width of a row of buttons.
#pragma once

#include <vector>
#include <windows.h>

#include "gui/Geometry.h"
#include "platform/WideString.h"

// The extent of `text` as one line in `font` (the display's default font
// when null), measured on a context for the display; (0, 0) when the context
// cannot be made.
CSize MeasureText(HFONT font, const platform::WString& text);

// A font's base units: the extent of "A" in it, not the system's averaged
// dialog base units.
CSize GetCharSize(HFONT font);

// n dialog units in pixels, with the base units of the message font:
// n horizontal units are n * width / 4, n vertical units n * height / 8,
// rounded to the nearest pixel.
inline int HorizontalDialogUnits(int n, const CSize& baseUnits) { return MulDiv(n, baseUnits.cx, 4); }
inline int VerticalDialogUnits(int n, const CSize& baseUnits) { return MulDiv(n, baseUnits.cy, 8); }

// The one width shared by a row of buttons with these captions, measured in
// the message font at the scale of g_dpiScale (whose caller has made sure it
// is initialised): the widest caption plus a padding on each side, rounded
// up to a multiple of 10; `minWidth`, unrounded, when that is not wider.
int CalcButtonWidth(const std::vector<platform::WString>& captions, int minWidth);

// The rule behind CalcButtonWidth, from measured values: `widestCaption`
// and `charWidth` (the width of "A") in pixels, `scaleX` the screen's
// horizontal scale.
int ButtonWidthFor(int widestCaption, int charWidth, double scaleX, int minWidth);
