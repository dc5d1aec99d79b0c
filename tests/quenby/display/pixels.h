#pragma once
// Helpers of the Windows display tests: colours computed independently of the renderer, a
// memory surface of the screen's format, and the process's GDI and USER object counts.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "orvex/app/process_counters.h"
#include "orvex/shared/shared.h"
#include "quenby/settings/spectrum_settings.h"

namespace quenby::test {

inline uint32_t mix(uint32_t a, uint32_t b, uint32_t t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * (256 - t) + cb * t) / 256) << shift;
    }
    return out;
}

// The colour at i of m along the stops.
inline uint32_t ramp(const std::vector<uint32_t>& stops, uint32_t i, uint32_t m) {
    const uint32_t p = uint32_t((stops.size() - 1) * i * 256 / m);
    if (p % 256 == 0) return stops[p / 256];
    return mix(stops[p / 256], stops[p / 256 + 1], p % 256);
}

using orvex::app::gdi_objects;
using orvex::app::user_objects;

// The font the tests draw labels with, as the view's font block.
inline FontBlock test_font() {
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfQuality = NONANTIALIASED_QUALITY;  // exact text colours
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    const t_font_description d = t_font_description::g_from_logfont(lf);
    FontBlock out;
    static_assert(sizeof d == sizeof out);
    memcpy(out.data(), &d, sizeof d);
    return out;
}

// Width and height of a text in the font block, measured on a screen-compatible context.
inline SIZE measure_text(const FontBlock& block, const wchar_t* text) {
    t_font_description d;
    memcpy(&d, block.data(), sizeof d);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HFONT font = d.create();
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return size;
}

// Pumps the thread's messages for `ms` milliseconds.
inline void pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (GetTickCount() >= end) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount() < end);
}

}  // namespace quenby::test
