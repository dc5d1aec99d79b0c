/*
 * Implements the dialog base. show passes the object itself as the creation parameter. On
 * WM_INITDIALOG, dialog_proc uses bound_dialog to store that object in the window's user-data
 * slot; for every bound message it then applies the object's minimum tracking size and forwards
 * the message to handle_message, turning any exception into an error box. Modeless windows are
 * added to the host's modeless dialog manager when bound and removed on WM_DESTROY; modal ones
 * never are. The other helpers keep rectangles on screen and read combo box items as UTF-8.
 */
#include "kestrova/ui/dialog.h"

#include <exception>

#include "host/component_client.h"
#include "host/core_api.h"
#include "host/modeless_dialog.h"
#include "host/utf8.h"
#include "kestrova/ui/ui_rules.h"
#include "orvex/shared/shared.h"

namespace kestrova {

namespace {

void register_modeless(HWND hwnd, bool add) {
    auto manager = orvex::standard_api_create_t<orvex::modeless_dialog_manager>();
    if (add)
        manager->add(hwnd);
    else
        manager->remove(hwnd);
}

// Binds and unbinds the object; answers it, or null for messages outside its window's life.
Dialog* bound_dialog(HWND hwnd, UINT message, LPARAM lparam) {
    // Messages that arrive before WM_INITDIALOG find the slot still zero and get null, so
    // dialog_proc answers 0 for them.
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<Dialog*>(lparam);
        dialog->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        if (!dialog->modal) register_modeless(hwnd, true);
        return dialog;
    }
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    // The object still receives WM_DESTROY through handle_message, but its `hwnd` is already null
    // by then, so handlers must use the hwnd argument.
    if (dialog && message == WM_DESTROY) {
        if (!dialog->modal) register_modeless(hwnd, false);
        dialog->hwnd = nullptr;
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    }
    return dialog;
}

void report_error(HWND hwnd, const char* what) { uMessageBox(hwnd, what, "kestrova", MB_OK | MB_ICONERROR); }

}  // namespace

HINSTANCE module_instance() { return static_cast<HINSTANCE>(orvex::module_handle()); }

bool Dialog::show(uint16_t template_id, HWND parent) {
    // A modal call returns only after the dialog ends; any result other than IDOK, including -1 on
    // failure, gives false.
    if (modal) {
        INT_PTR result = DialogBoxParamW(module_instance(), MAKEINTRESOURCEW(template_id), parent, dialog_proc,
                                         reinterpret_cast<LPARAM>(this));
        return result == IDOK;
    }
    // A stale handle of a destroyed window counts as closed, so a new window is created.
    if (!hwnd || !IsWindow(hwnd)) {
        HWND created = CreateDialogParamW(module_instance(), MAKEINTRESOURCEW(template_id), parent, dialog_proc,
                                          reinterpret_cast<LPARAM>(this));
        if (!created) return false;
        ShowWindow(created, SW_SHOWNORMAL);
        return true;
    }
    RECT rect;
    // The reused window is moved only when clamping changed its position.
    if (GetWindowRect(hwnd, &rect) && clamp_to_virtual_screen(rect))
        MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    ShowWindow(hwnd, SW_SHOW);
    BringWindowToTop(hwnd);
    SetActiveWindow(hwnd);
    return false;
}

INT_PTR CALLBACK Dialog::dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // No exception may unwind into the system's frames: it is reported here instead.
    try {
        Dialog* dialog = bound_dialog(hwnd, message, lparam);
        if (!dialog) return 0;
        if (message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            // Zero leaves the system's default minimum in place.
            if (dialog->min_track_width != 0) info->ptMinTrackSize.x = dialog->min_track_width;
            if (dialog->min_track_height != 0) info->ptMinTrackSize.y = dialog->min_track_height;
        }
        return dialog->handle_message(hwnd, message, wparam, lparam);
    } catch (const std::exception& e) {
        report_error(hwnd, e.what());
    } catch (...) {
        report_error(hwnd, "Unexpected error");
    }
    return 0;
}

bool clamp_to_virtual_screen(RECT& rect) {
    // The virtual screen's origin can be negative: with a 1920-wide monitor left of a 1920-wide
    // primary, x is -1920 and the screen spans -1920 to 1920.
    const long x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const ScreenRect screen{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    ScreenRect r{rect.left, rect.top, rect.right, rect.bottom};
    if (!clamp_rect_to(r, screen)) return false;
    rect = RECT{r.left, r.top, r.right, r.bottom};
    return true;
}

bool get_combo_item_text(HWND combo, int index, std::string& out) {
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length == CB_ERR) return false;
    if (length == 0) {
        out.clear();
        return true;
    }
    // CB_GETLBTEXTLEN excludes the terminator, so a 4-character item "Rock" gets a 5-unit buffer,
    // and the 4 units copied become the result.
    std::u16string text(size_t(length) + 1, u'\0');
    LRESULT got = SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    if (got == CB_ERR) return false;
    text.resize(size_t(got));
    out = orvex::utf16_to_utf8(text);
    return true;
}

}  // namespace kestrova
