/*
 * Runs the colour picker and the open or save file dialog, with UTF-8 texts in and out. Each
 * function first checks the test seam, where it records the call and takes a scripted answer
 * instead of showing a dialog. Otherwise it fills the system structure and runs the dialog inside
 * a ModalScope, so the modal guard sees it.
 */
#include <windows.h>
// after windows.h, which it builds on
#include <commdlg.h>

#include <cstdio>
#include <cwchar>

#include "orvex/shared/file_filter.h"
#include "orvex/shared/modal_guard.h"
#include "orvex/shared/seam.h"
#include "orvex/shared/wide.h"

using namespace orvex::shared;

namespace {

std::string colour_field(DWORD colour) {
    char text[16];
    // E.g. 0x0000FF80 is written as "0000FF80", the 00BBGGRR form of the record.
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(colour));
    return text;
}

}  // namespace

bool uChooseColor(DWORD* color, HWND parent, DWORD* custom_colors16) {
    if (!color) return false;
    if (seam().enabled) {
        seam_record("uChooseColor", colour_field(*color));
        auto answer = take_answer(seam().color_answers);
        if (!answer || !answer->first) return false;
        *color = answer->second;
        return true;
    }
    // The system requires the 16 custom colours; a caller without its own gets a scratch set.
    COLORREF scratch[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = parent;
    cc.rgbResult = *color;
    cc.lpCustColors = custom_colors16 ? reinterpret_cast<COLORREF*>(custom_colors16) : scratch;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    ModalScope scope;
    if (!ChooseColorW(&cc)) return false;
    *color = cc.rgbResult;
    return true;
}

int uGetOpenFileName(HWND parent, const char* filters, int filter_index, const char* default_ext, const char* title,
                     const char* folder, orvex::string_out& out, bool save) {
    if (seam().enabled) {
        seam_record("uGetOpenFileName", filters, static_cast<long long>(filter_index), default_ext, title, folder,
                    static_cast<long long>(save ? 1 : 0));
        auto answer = take_answer(seam().file_answers);
        // An empty script and a scripted null path both count as cancelled.
        if (!answer || !*answer) return 0;
        out.set_string((*answer)->data(), (*answer)->size());
        return 1;
    }
    const std::u16string filter = make_file_filter(filters ? filters : "");
    WideArg wide_ext(default_ext), wide_title(title), wide_folder(folder);
    // This buffer of 32768 characters receives the chosen path, which the dialog ends with a zero.
    std::wstring path(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent;
    ofn.lpstrFilter = filter.empty() ? nullptr : reinterpret_cast<const wchar_t*>(filter.c_str());
    // The dialog counts filters from 1, so a zero or negative index selects the first pair.
    ofn.nFilterIndex = filter_index > 0 ? DWORD(filter_index) : 1;
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = DWORD(path.size());
    ofn.lpstrDefExt = wide_ext.get();
    ofn.lpstrTitle = wide_title.get();
    ofn.lpstrInitialDir = wide_folder.get();
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    ModalScope scope;
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return 0;
    std::string chosen = from_wide(path.c_str(), std::wcslen(path.c_str()));
    out.set_string(chosen.data(), chosen.size());
    return 1;
}
