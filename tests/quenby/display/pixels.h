#pragma once
// Helpers of the Windows display tests: colours computed independently of the renderer, a
// memory surface of the screen's format, and the process's GDI and USER object counts.
#include <windows.h>

#include <winternl.h>

#include <cstdint>
#include <vector>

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

// GDI objects of the process. Wine answers GetGuiResources with 0, so there the entries in
// use of the process's GDI handle table (the PEB points to it, on Windows as under Wine) are
// counted instead.
inline DWORD gdi_objects() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return n;
    struct Entry {
        UINT64 object;
        ULONG owner;
        USHORT unique;
        UCHAR type;
        UCHAR flags;
        UINT64 user;
    };
    static_assert(sizeof(Entry) == 24);
    PROCESS_BASIC_INFORMATION info{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
        return 0;
    const char* peb = reinterpret_cast<const char*>(info.PebBaseAddress);
    const Entry* table = *reinterpret_cast<const Entry* const*>(peb + (sizeof(void*) == 8 ? 0xF8 : 0x94));
    if (!table) return 0;
    DWORD count = 0;
    for (size_t i = 0; i < 0x10000; ++i) count += table[i].type != 0;
    return count;
}

// USER objects of the process; under Wine, which answers 0, its windows are counted.
inline DWORD user_objects() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) return n;
    struct Count {
        static BOOL CALLBACK child(HWND, LPARAM lp) {
            ++*reinterpret_cast<DWORD*>(lp);
            return TRUE;
        }
        static BOOL CALLBACK top(HWND w, LPARAM lp) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid != GetCurrentProcessId()) return TRUE;
            ++*reinterpret_cast<DWORD*>(lp);
            EnumChildWindows(w, child, lp);
            return TRUE;
        }
    };
    DWORD count = 0;
    EnumWindows(Count::top, reinterpret_cast<LPARAM>(&count));
    return count;
}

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
