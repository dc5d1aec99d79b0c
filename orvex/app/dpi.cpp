/*
 * Answers dpi questions for windows, fonts and system metrics. Where user32 has the per-dpi
 * functions, they are used; otherwise the system-wide answer is scaled by the wanted dpi over the
 * screen's dpi. Each function pointer is looked up once, on first use, and kept in a
 * function-local static.
 */
#include "orvex/app/dpi.h"

namespace orvex::app {

namespace {

// Looked up once: a function of user32 that Windows 7 does not have, or null.
template <class Function>
Function user32_function(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

UINT system_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A zero or failed reading falls back to base_dpi.
    return dpi > 0 ? UINT(dpi) : base_dpi;
}

}  // namespace

UINT window_dpi(HWND window) {
    static const auto for_window = user32_function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (for_window && window)
        if (UINT dpi = for_window(window)) return dpi;
    return system_dpi();
}

int scale_to_dpi(int pixels, UINT dpi) { return MulDiv(pixels, int(dpi), int(base_dpi)); }

// A dpi of 0 returns the pixels unchanged instead of dividing by zero.
int scale_from_dpi(int pixels, UINT dpi) { return dpi ? MulDiv(pixels, int(base_dpi), int(dpi)) : pixels; }

HFONT message_font_for(UINT dpi) {
    static const auto for_dpi = user32_function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // Without the per-dpi answer the metrics are the system's dpi.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, int(dpi), int(system_dpi()));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

SIZE text_extent(HFONT font, const wchar_t* text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    // Measures with a screen DC and restores its previous font before releasing it.
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

int metric_for(int index, UINT dpi) {
    static const auto for_dpi = user32_function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    if (for_dpi) return for_dpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), int(dpi), int(system_dpi()));
}

}  // namespace orvex::app
