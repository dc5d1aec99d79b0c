// The counters that soak runs and leak checks read: every GDI object the process makes or
// deletes shows in the count one for one, in the 32-bit build as in the 64-bit one (under
// Wine the count comes from the process's GDI handle table), and the process's windows are
// its USER objects.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

#include "orvex/app/process_counters.h"

namespace orvex::app::test {
namespace {

struct Kind {
    const char* name;
    std::function<HGDIOBJ(int)> make;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"brush", [](int i) { return HGDIOBJ(CreateSolidBrush(RGB(i, 0, 0))); }},
        {"pen", [](int i) { return HGDIOBJ(CreatePen(PS_SOLID, 1 + i % 3, RGB(0, i, 0))); }},
        {"bitmap", [](int i) { return HGDIOBJ(CreateBitmap(4 + i, 4, 1, 32, nullptr)); }},
        {"region", [](int i) { return HGDIOBJ(CreateRectRgn(0, 0, 10 + i, 10)); }},
        {"font", [](int i) { return HGDIOBJ(CreateFontW(-12 - i, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma")); }},
    };
    return all;
}

TEST(ProcessCounters, GdiObjectsCountEachObjectMadeAndDeleted) {
    constexpr int per_kind = 7;
    // The screen's device context and the first memory context fill the system's caches
    // (a default bitmap and the like) for good: made first, they stay out of the figures.
    HDC screen = GetDC(nullptr);
    DeleteDC(CreateCompatibleDC(screen));
    const DWORD before = gdi_objects();
    EXPECT_GT(before, 0u) << "the process's stock objects and caches are GDI objects too";
    std::vector<HGDIOBJ> made;
    for (const Kind& kind : kinds()) {
        const DWORD start = gdi_objects();
        for (int i = 0; i < per_kind; ++i) {
            HGDIOBJ object = kind.make(i);
            ASSERT_TRUE(object) << kind.name;
            made.push_back(object);
        }
        EXPECT_EQ(gdi_objects(), start + per_kind) << kind.name;
    }
    HDC memory = CreateCompatibleDC(screen);
    EXPECT_GE(gdi_objects(), before + made.size() + 1) << "a memory device context";
    DeleteDC(memory);
    for (HGDIOBJ object : made) DeleteObject(object);
    EXPECT_EQ(gdi_objects(), before);
    ReleaseDC(nullptr, screen);
}

TEST(ProcessCounters, UserObjectsCountTheProcessWindows) {
    const DWORD before = user_objects();
    HWND top = CreateWindowExW(0, L"STATIC", L"counted", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(top);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, top, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(child);
    EXPECT_GE(user_objects(), before + 2);
    DestroyWindow(top);
    EXPECT_EQ(user_objects(), before);
}

}  // namespace
}  // namespace orvex::app::test
