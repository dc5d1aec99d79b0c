// The probe's modal dialog (probe_ui_api.h): controls a person can and cannot use, a nested
// modal dialog, the pickers, and a modal loop that shows no window. Every change it hears of
// is shown at once as a message box captioned with its own caption.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "orvex/app/dialog_template.h"
#include "orvex/shared/shared.h"
#include "tests/component/probe_ui_api.h"

namespace probe {

namespace {

// Kept across picker runs, so each colour dialog opens on the last colour chosen; it starts as
// FF8040.
DWORD colour = RGB(0xFF, 0x80, 0x40);
// The sixteen custom colour slots the colour picker reads and writes, shared by every dialog the
// probe opens.
DWORD custom_colours[16] = {};

// Reads at most 255 characters and turns every character above 127 into '?', so "café" comes back
// as "caf?".
std::string text_of(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    std::string out;
    for (const wchar_t* p = text; *p; ++p) out += char(*p < 128 ? *p : '?');
    return out;
}

// Six upper-case hex digits in red, green, blue order. The starting colour gives "FF8040", which
// fits the eight-byte buffer with its terminator.
std::string rgb(DWORD c) {
    char text[8];
    wsprintfA(text, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Captions each message box with the dialog's own title, so reports from a nested dialog are
// captioned "Probe nested".
void tell(HWND dialog, const std::string& what) {
    uMessageBox(dialog, what.c_str(), text_of(dialog).c_str(), MB_OK);
}

// Declared ahead because on_command opens a nested copy of the dialog.
INT_PTR open(HWND owner, const wchar_t* caption);

// Runs the thread's messages for `ms` milliseconds without showing anything, as a component
// waiting for something in a loop of its own does.
void pump_for(DWORD ms) {
    // Each wait is bounded by the time left, and elapsed is measured again from start after it.
    // With ms of 1000 and 300 gone, the next wait lasts at most 700. Unsigned subtraction keeps
    // elapsed correct across a tick-count wrap.
    const DWORD start = GetTickCount();
    for (DWORD elapsed = 0; elapsed < ms; elapsed = GetTickCount() - start) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
        for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
            if (msg.message == WM_QUIT) {
                // Posts the quit again so the loop that owns the thread still sees it after this
                // one stops.
                PostQuitMessage(int(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void on_command(HWND dialog, WORD id, WORD code, HWND control) {
    switch (id) {
        case IDOK:
        // The id becomes the dialog's result, so DialogBoxIndirectParamW returns IDOK or IDCANCEL.
        case IDCANCEL: EndDialog(dialog, id); return;
        // Opens another copy owned by this dialog; the call returns only once the nested copy
        // closes.
        case dialog_nested: open(dialog, L"Probe nested"); return;
        case dialog_colour:
            tell(dialog, uChooseColor(&colour, dialog, custom_colours) ? "colour " + rgb(colour) : "colour cancelled");
            return;
        case dialog_font: {
            t_font_description font;
            // Seeds the font picker with Tahoma at height -11. The report gives the face, height
            // and weight the picker left in the description.
            font.m_height = -11;
            lstrcpynA(font.m_facename, "Tahoma", sizeof font.m_facename);
            tell(dialog, font.popup_dialog(dialog)
                             ? "font " + std::string(font.m_facename) + " " + std::to_string(font.m_height) + " weight " +
                                   std::to_string(font.m_weight)
                             : "font cancelled");
            return;
        }
        case dialog_quiet_loop:
            // Blocks this handler for quiet_loop_ms while still dispatching messages, then reports
            // that it is over.
            pump_for(quiet_loop_ms);
            tell(dialog, "quiet loop over");
            return;
        default: break;
    }
    // Reached by controls that have no case above. Disabled controls send no notifications, so
    // only enabled ones produce these reports, and a combo box reports its selected index.
    if (code == BN_CLICKED) tell(dialog, "click " + std::to_string(id));
    else if (code == EN_CHANGE) tell(dialog, "text " + std::to_string(id) + " [" + text_of(control) + "]");
    else if (code == CBN_SELCHANGE)
        tell(dialog, "select " + std::to_string(id) + " " + std::to_string(SendMessageW(control, CB_GETCURSEL, 0, 0)));
}

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        // Returning TRUE lets the dialog manager give focus to the first tab stop.
        case WM_INITDIALOG: {
            HWND combo = GetDlgItem(dialog, dialog_disabled_combo);
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
            // The disabled up-down control gets the range 0 to 10.
            SendDlgItemMessageW(dialog, dialog_disabled_spin, UDM_SETRANGE32, 0, 10);
            return TRUE;
        }
        case WM_COMMAND: on_command(dialog, LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam)); return TRUE;
        case WM_VSCROLL:
            // Only the final position of a thumb drag is reported, taken from the high word.
            if (LOWORD(wparam) == SB_THUMBPOSITION) tell(dialog, "spin " + std::to_string(HIWORD(wparam)));
            return TRUE;
        default: return FALSE;
    }
}

// Returns the handle of the module that contains this function, so the dialog is created against
// the probe's own module; the flag leaves its reference count unchanged.
HINSTANCE module_instance() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&module_instance), &module);
    return module;
}

// Builds the template in dialog units. The Hidden button lacks WS_VISIBLE, so it exists but is
// never shown.
INT_PTR open(HWND owner, const wchar_t* caption) {
    using orvex::app::DialogTemplate;
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    DialogTemplate t(caption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 200, 130);
    t.add(L"Button", L"Enabled", dialog_enabled, button, 7, 7, 55, 14);
    t.add(L"Button", L"Disabled", dialog_disabled, button | WS_DISABLED, 70, 7, 55, 14);
    t.add(L"Button", L"Hidden", dialog_hidden, WS_TABSTOP | BS_PUSHBUTTON, 133, 7, 55, 14);
    t.add(L"Edit", L"", dialog_edit, edit, 7, 27, 120, 12);
    t.add(L"Edit", L"fixed", dialog_read_only, edit | ES_READONLY, 7, 43, 120, 12);
    t.add(L"Edit", L"", dialog_disabled_edit, edit | WS_DISABLED, 7, 59, 120, 12);
    t.add(L"ComboBox", L"", dialog_disabled_combo, WS_VISIBLE | WS_DISABLED | CBS_DROPDOWNLIST | WS_VSCROLL, 133, 27,
          55, 60);
    t.add(L"msctls_updown32", L"", dialog_disabled_spin, WS_VISIBLE | WS_DISABLED, 133, 43, 12, 14);
    t.add(L"Button", L"Nested ...", dialog_nested, button, 7, 77, 55, 14);
    t.add(L"Button", L"Colour ...", dialog_colour, button, 70, 77, 55, 14);
    t.add(L"Button", L"Font ...", dialog_font, button, 133, 77, 55, 14);
    t.add(L"Button", L"Quiet loop", dialog_quiet_loop, button, 7, 95, 55, 14);
    t.add(L"Button", L"OK", IDOK, button | BS_DEFPUSHBUTTON, 86, 111, 50, 14);
    t.add(L"Button", L"Cancel", IDCANCEL, button, 143, 111, 50, 14);
    return DialogBoxIndirectParamW(module_instance(), t.get(), owner, dialog_proc, 0);
}

}  // namespace

// The dialog's result is not needed here and is dropped.
void open_dialog(HWND owner) { open(owner, L"Probe dialog"); }

}  // namespace probe
