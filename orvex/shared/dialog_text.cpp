/*
 * UTF-8 wrappers over the dialog-item text calls: each text is converted to or from UTF-16 only at
 * the one Windows call it feeds.
 */
#include "orvex/shared/shared.h"
#include "orvex/shared/wide.h"

using namespace orvex::shared;

bool uGetDlgItemText(HWND dialog, UINT id, orvex::string_out& out) {
    HWND item = GetDlgItem(dialog, int(id));
    if (!item) return false;
    // The length may be an overestimate for some controls; GetWindowTextW answers the truth.
    std::wstring buffer(size_t(GetWindowTextLengthW(item)) + 1, L'\0');
    int length = GetWindowTextW(item, buffer.data(), int(buffer.size()));
    // A failed read gives a zero or negative length, which yields an empty text; the answer is
    // still true once the item exists.
    std::string text = from_wide(buffer.data(), size_t(length > 0 ? length : 0));
    out.set_string(text.data(), text.size());
    return true;
}

bool uSetDlgItemText(HWND dialog, UINT id, const char* text) {
    return SetDlgItemTextW(dialog, int(id), WideArg(text).get_or_empty()) != FALSE;
}

LRESULT uSendDlgItemMessageText(HWND dialog, UINT id, UINT msg, WPARAM wp, const char* text) {
    WideArg wide(text);
    return SendDlgItemMessageW(dialog, int(id), msg, wp, reinterpret_cast<LPARAM>(wide.get()));
}
