#pragma once
// The base of kestrova's dialogs: one dialog procedure binds each window to its object from
// WM_INITDIALOG to WM_DESTROY through the window's user-data slot; the object outlives its
// window and learns of its end through WM_DESTROY.
#include <windows.h>

#include <cstdint>
#include <string>

namespace kestrova {

class Dialog {
public:
    virtual ~Dialog() = default;
    // The derived dialog's message handler; its answer is the dialog procedure's.
    virtual INT_PTR handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) = 0;
    // Modal: runs the dialog box and answers true only when it ended with IDOK. Modeless:
    // creates and shows the window (true), or brings the open one back onto the screen and
    // to the front (false).
    virtual bool show(uint16_t template_id, HWND parent);

    static INT_PTR CALLBACK dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    HWND hwnd = nullptr;
    int min_track_width = 0;
    int min_track_height = 0;
    bool modal = true;

protected:
    Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
};

// Keeps `rect` on the virtual screen (the bounding box of all monitors) without resizing it;
// answers whether it moved.
bool clamp_to_virtual_screen(RECT& rect);

// The text of item `index` of a combo box as UTF-8; false when there is no such item.
bool get_combo_item_text(HWND combo, int index, std::string& out);

// The dialog module's instance: templates load from kestrova.dll, never from the host.
HINSTANCE module_instance();

}  // namespace kestrova
