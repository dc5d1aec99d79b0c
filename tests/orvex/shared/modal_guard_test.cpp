// The modal guard with real dialogs: a thread timer runs inside the message box's own loop,
// looks at the guard while the box is open, then closes it.
#include <gtest/gtest.h>

#include "orvex/shared/shared.h"

namespace {

struct WhileOpen {
    int ticks = 0;
    bool can_create_new = true;
    HWND box = nullptr;
    HWND foreground_after_poke = nullptr;
    HWND other = nullptr;
};

WhileOpen& seen() {
    static WhileOpen state;
    return state;
}

BOOL CALLBACK find_dialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && lstrcmpW(name, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK inspect_and_close(HWND, UINT, UINT_PTR timer, DWORD) {
    WhileOpen& s = seen();
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&box));
    if (!box && ++s.ticks < 100) return;  // not shown yet: try again on the next tick
    KillTimer(nullptr, timer);
    s.box = box;
    s.can_create_new = ModalDialog_CanCreateNew();
    if (!box) box = GetActiveWindow();
    SetForegroundWindow(s.other);
    ModalDialog_PokeExisting();
    s.foreground_after_poke = GetForegroundWindow();
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(ModalGuard, AnOpenMessageBoxRefusesNewModals) {
    ASSERT_FALSE(shared_seam_enabled());
    seen() = WhileOpen{};
    seen().other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 500, 200, 100,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(seen().other, nullptr);
    EXPECT_TRUE(ModalDialog_CanCreateNew());

    SetTimer(nullptr, 0, 50, inspect_and_close);
    EXPECT_EQ(uMessageBox(nullptr, "Guard test", "shared", MB_OKCANCEL), IDOK);

    ASSERT_NE(seen().box, nullptr) << "the message box was never seen";
    EXPECT_FALSE(seen().can_create_new);
    EXPECT_EQ(seen().foreground_after_poke, seen().box);
    EXPECT_TRUE(ModalDialog_CanCreateNew());
    DestroyWindow(seen().other);
}

}  // namespace
