// The system's message font: the font the dialogs lay themselves out in,
// whatever font their templates name.
#pragma once

#include <atomic>
#include <windows.h>

#include "platform/Gdi.h"

// 1 on Windows NT 6.0 or later, 0 before, -1 until the first message font
// settles it.
extern std::atomic<int> g_isVistaOrLater;

// How the non-client metrics are asked for: SystemParametersInfoW with
// SPI_GETNONCLIENTMETRICS, or a stand-in given by a test.
using NonClientMetricsQuery = BOOL (*)(UINT size, NONCLIENTMETRICSW* metrics);
BOOL QuerySystemNonClientMetrics(UINT size, NONCLIENTMETRICSW* metrics);

// Creates the message font into `font` (what it held before is deleted).
// When the system refuses the metrics, or their font cannot be made, the
// font is a copy of DEFAULT_GUI_FONT, so the caller always gets a font of
// its own to delete.
void CreateMessageFont(platform::Font& font, NonClientMetricsQuery query = QuerySystemNonClientMetrics);

namespace corvane::gui {

// A message font made when the object is constructed and deleted with it.
// Constructing one creates a GDI object: never in a global constructor,
// where the loader lock is held.
class CMFont : public platform::Font {
public:
    CMFont() { CreateMessageFont(*this); }
};

// The message font as the dialogs hold it, for members and short-lived
// local fonts.
class CSysFont : public CMFont {};

}  // namespace corvane::gui
