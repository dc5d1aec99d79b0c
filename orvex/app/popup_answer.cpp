/*
 * Answers the process's pop-up menus for a script. arm records the item text or a cancel, and
 * answers at once when a menu is already up. Otherwise hold, which the script polls, looks for a
 * visible menu window of this thread and answers it. answer prints every item, then either ends
 * the menu or posts Home, Downs and Enter to it. It keeps that window in answering_, so hold
 * returns true until the menu is gone, and only then throws a stored error.
 */
#include "orvex/app/popup_answer.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

constexpr UINT mn_gethmenu = 0x01E1;

// Enumeration callback: stores the first visible window with that class name and returns FALSE to
// stop the enumeration; TRUE goes on to the next window.
BOOL CALLBACK find_menu(HWND window, LPARAM param) {
    wchar_t name[16];
    if (IsWindowVisible(window) && GetClassNameW(window, name, 16) && std::wstring(name) == L"#32768") {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

void press(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    // The release carries repeat count 1 with the previous-state and transition bits set, as a
    // real key release does.
    PostMessageW(window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

}  // namespace

HWND PopupAnswer::open_menu() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_menu, reinterpret_cast<LPARAM>(&found));
    return found;
}

void PopupAnswer::arm(const std::string& text, bool cancel) {
    armed_ = true;
    cancel_ = cancel;
    text_ = text;
    // A menu already being answered is left alone; the new arming waits for a later menu.
    if (HWND menu = open_menu(); menu && !answering_) answer(menu);
}

bool PopupAnswer::hold() {
    if (answering_) {
        if (IsWindow(answering_) && IsWindowVisible(answering_)) return true;
        answering_ = nullptr;
        // Thrown only after the menu has closed, never from inside its modal loop, and cleared by
        // the exchange so it is reported once.
        if (!error_.empty()) throw std::runtime_error(std::exchange(error_, std::string()));
        return false;
    }
    if (!armed_) return false;
    HWND menu = open_menu();
    if (!menu) return false;
    answer(menu);
    return true;
}

void PopupAnswer::answer(HWND menu_window) {
    armed_ = false;
    answering_ = menu_window;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, mn_gethmenu, 0, 0));
    const int count = menu ? GetMenuItemCount(menu) : 0;
    int target = -1, downs = 0, selectable = 0;
    bool greyed = false;
    for (int i = 0; i < count; ++i) {
        wchar_t text[512] = L"";
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 512;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            out_("0 ---- [separator]");
            continue;
        }
        const std::string name = narrow(text);
        std::string line = std::to_string(info.hSubMenu ? 0 : info.wID) + " " + name;
        if (info.fState & MFS_DEFAULT) line += " [default]";
        if (info.fState & MFS_GRAYED) line += " [grey]";
        if (info.fState & MFS_CHECKED) line += " [checked]";
        if (info.hSubMenu) line += " [popup]";
        out_(line);
        if (target < 0 && !cancel_ && name == text_) {
            target = i;
            // selectable counts the non-separator items before this one, so with items A,
            // separator, B, choosing B gives downs 1: Home, one Down, Enter.
            downs = selectable;
            greyed = info.fState & MFS_GRAYED;
        }
        ++selectable;
    }
    if (cancel_) {
        EndMenu();
    } else if (target < 0 || greyed) {
        error_ = (target < 0 ? "no pop-up menu item: " : "pop-up menu item is greyed: ") + text_;
        EndMenu();
    } else {
        press(menu_window, VK_HOME);
        for (int i = 0; i < downs; ++i) press(menu_window, VK_DOWN);
        press(menu_window, VK_RETURN);
    }
}

}  // namespace orvex::app
