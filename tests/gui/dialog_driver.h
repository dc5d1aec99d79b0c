#pragma once
// Drives Win32 dialogs in-process the way a user does: clicks, typing, list selection and
// keys as the real messages, and reads back what the controls show. A modal dialog is
// driven from a thread timer that fires inside its modal loop.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/utf8.h"

namespace orvex::test_gui {

inline std::wstring to_wide(const std::string& text) {
    std::u16string w = orvex::utf8_to_utf16(text);
    return std::wstring(w.begin(), w.end());
}
inline std::string to_utf8(const std::wstring& text) {
    return orvex::utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

inline HWND item(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

inline std::string window_text(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return to_utf8(text);
}
inline std::string text_of(HWND dialog, int id) { return window_text(item(dialog, id)); }

inline bool enabled(HWND dialog, int id) { return IsWindowEnabled(item(dialog, id)) != FALSE; }
inline bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A click on an enabled, visible button; a control a user could not click fails the test.
inline void click(HWND dialog, int id) {
    HWND button = item(dialog, id);
    ASSERT_TRUE(IsWindowEnabled(button) && IsWindowVisible(button)) << "control " << id << " cannot be clicked";
    SendMessageW(button, BM_CLICK, 0, 0);
}

// Replaces the text of an edit control (or a combo box's edit field) by typing: everything
// selected, then one WM_CHAR per character (a backspace when the new text is empty), so the
// control filters and notifies exactly as it does for a user.
inline void type(HWND dialog, int id, const std::string& text) {
    HWND control = item(dialog, id);
    ASSERT_TRUE(IsWindowEnabled(control)) << "control " << id << " is disabled";
    wchar_t cls[32] = {};
    GetClassNameW(control, cls, 32);
    HWND edit = control;
    if (lstrcmpiW(cls, L"ComboBox") == 0) edit = FindWindowExW(control, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    std::wstring w = to_wide(text);
    if (w.empty()) SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    for (wchar_t c : w) SendMessageW(edit, WM_CHAR, WPARAM(c), 0);
}

inline void check(HWND dialog, int id, bool on) {
    if (checked(dialog, id) != on) click(dialog, id);
}

// Selects a combo box item as the drop-down list does, with the selection-change notification.
inline void select_combo(HWND dialog, int id, int index) {
    HWND combo = item(dialog, id);
    SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

inline std::vector<std::string> combo_items(HWND dialog, int id) {
    HWND combo = item(dialog, id);
    std::vector<std::string> out;
    int count = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::wstring text(size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        text.resize(size_t(SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()))));
        out.push_back(to_utf8(text));
    }
    return out;
}

// List view column titles.
inline std::vector<std::string> list_columns(HWND list) {
    std::vector<std::string> out;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    int columns = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int c = 0; c < columns; ++c) {
        wchar_t title[256] = {};
        HDITEMW hd{};
        hd.mask = HDI_TEXT;
        hd.pszText = title;
        hd.cchTextMax = 256;
        SendMessageW(header, HDM_GETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&hd));
        out.push_back(to_utf8(title));
    }
    return out;
}

// List view rows, cells separated by tabs.
inline std::vector<std::string> list_rows(HWND list) {
    std::vector<std::string> rows;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    int columns = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c) {
            wchar_t buffer[512] = {};
            LVITEMW lv{};
            lv.iSubItem = c;
            lv.pszText = buffer;
            lv.cchTextMax = 512;
            SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(r), reinterpret_cast<LPARAM>(&lv));
            if (c) row += '\t';
            row += to_utf8(buffer);
        }
        rows.push_back(row);
    }
    return rows;
}

// Names (first cells) of the rows.
inline std::vector<std::string> list_names(HWND list) {
    std::vector<std::string> names;
    for (const std::string& row : list_rows(list)) names.push_back(row.substr(0, row.find('\t')));
    return names;
}

inline std::vector<int> list_selection(HWND list) {
    std::vector<int> out;
    for (int i = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0;
         i = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED)))
        out.push_back(i);
    return out;
}

inline void list_set_selected(HWND list, int row, bool selected) {
    LVITEMW lv{};
    lv.stateMask = LVIS_SELECTED;
    lv.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&lv));
}

// A click that leaves no row selected (the empty area below the rows).
inline void list_clear_selection(HWND list) { list_set_selected(list, -1, false); }

// A double click at a point of the list's client area.
inline void list_double_click(HWND list, POINT at) {
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

inline POINT list_label_point(HWND list, int row) {
    RECT r{};
    r.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 4, (r.top + r.bottom) / 2};
}

// A key press to the control with the keyboard focus, through the dialog manager as the
// message loop would pass it.
inline void press_key(HWND dialog, UINT vk) {
    HWND target = GetFocus();
    if (!target) target = dialog;
    MSG msg{target, WM_KEYDOWN, vk, 0, 0, {}};
    if (!IsDialogMessageW(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    msg.message = WM_KEYUP;
    if (!IsDialogMessageW(dialog, &msg)) DispatchMessageW(&msg);
}

struct CaptionSearch {
    std::string caption;
    HWND found = nullptr;
};
inline BOOL CALLBACK match_visible_caption(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<CaptionSearch*>(param);
    if (!IsWindowVisible(window) || window_text(window) != s->caption) return TRUE;
    s->found = window;
    return FALSE;
}
inline BOOL CALLBACK describe_window(HWND window, LPARAM param) {
    *reinterpret_cast<std::string*>(param) +=
        " \"" + window_text(window) + (IsWindowVisible(window) ? "\" visible;" : "\" hidden;");
    return TRUE;
}

// The visible top-level window of this thread with that caption, or null.
inline HWND find_window(const std::string& caption) {
    CaptionSearch search{caption};
    EnumThreadWindows(GetCurrentThreadId(), match_visible_caption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Where a control lies in its dialog's client area, and where the template's dialog units
// put it: position and size are each converted, as the dialog manager converts them.
struct Placement {
    RECT actual, expected;
};
inline Placement placement(HWND dialog, int id, RECT units) {
    RECT origin{units.left, units.top, units.right, units.bottom};  // x, y, width, height
    MapDialogRect(dialog, &origin);
    Placement p{};
    p.expected = RECT{origin.left, origin.top, origin.left + origin.right, origin.top + origin.bottom};
    GetWindowRect(GetDlgItem(dialog, id), &p.actual);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&p.actual), 2);
    return p;
}
inline std::string rect_text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Runs `action` on the visible top-level window with `caption` as soon as it shows, from a
// thread timer (so inside a modal loop). The action normally closes the dialog; one left
// open fails the test and is cancelled. Arm it, then do what opens the dialog.
class WhenShown {
public:
    WhenShown(std::string caption, std::function<void(HWND)> action)
        : caption_(std::move(caption)), action_(std::move(action)) {
        current() = this;
        timer_ = SetTimer(nullptr, 0, 10, &WhenShown::tick);
    }
    ~WhenShown() {
        KillTimer(nullptr, timer_);
        current() = nullptr;
        if (!ran_) {
            std::string windows;
            EnumThreadWindows(GetCurrentThreadId(), describe_window, reinterpret_cast<LPARAM>(&windows));
            ADD_FAILURE() << "dialog \"" << caption_ << "\" never showed; windows:" << windows;
        }
    }
    bool ran() const { return ran_; }

private:
    static WhenShown*& current() {
        static WhenShown* c = nullptr;
        return c;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        WhenShown* self = current();
        if (!self) return;
        HWND dialog = find_window(self->caption_);
        if (!dialog) return;
        if (!self->ran_) {
            self->ran_ = true;
            self->action_(dialog);
            return;
        }
        // Still open a while after the action: the action did not close it.
        if (++self->late_ticks_ > 100) {
            ADD_FAILURE() << "dialog \"" << self->caption_ << "\" left open";
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }

    std::string caption_;
    std::function<void(HWND)> action_;
    UINT_PTR timer_ = 0;
    bool ran_ = false;
    int late_ticks_ = 0;
};

// Lets the message loop run for `ms` milliseconds (paints, posted messages).
inline void pump(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount() < end);
}

}  // namespace orvex::test_gui
