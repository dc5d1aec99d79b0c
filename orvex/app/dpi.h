#pragma once
// Sizes of the host's own windows from the dpi and the font. The host is per-monitor dpi
// aware (its manifest); the functions that tell a window's own dpi came with Windows 10 and
// are looked up at run time, so that the host still starts on Windows 7, where the
// system's dpi serves every window.
#include <windows.h>

namespace orvex::app {

constexpr UINT base_dpi = 96;

// The dpi `window` is shown at (its monitor's), or the system's.
UINT window_dpi(HWND window);
// `pixels` at 96 dpi, at `dpi`.
int scale_to_dpi(int pixels, UINT dpi);
// `pixels` at `dpi`, at 96 dpi.
int scale_from_dpi(int pixels, UINT dpi);
// A new font (the caller deletes it): the system's message font at `dpi`.
HFONT message_font_for(UINT dpi);
// The size `text` takes in `font` on one line.
SIZE text_extent(HFONT font, const wchar_t* text);
// The system metric `index` at `dpi`.
int metric_for(int index, UINT dpi);

}  // namespace orvex::app
