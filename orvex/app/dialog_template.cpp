/*
 * Builds a DLGTEMPLATE and its DLGITEMTEMPLATE entries as a flat array of 16-bit words, the layout
 * CreateDialogIndirect reads: the header, caption, font size and face, then each item aligned to
 * four bytes.
 */
#include "orvex/app/dialog_template.h"

namespace orvex::app {

DialogTemplate::DialogTemplate(const std::wstring& caption, DWORD style, DWORD ex_style, short cx, short cy) {
    put_dword(style | DS_SETFONT);
    put_dword(ex_style);
    words_.push_back(0);  // item count, raised by add
    words_.push_back(0);  // x
    words_.push_back(0);  // y
    words_.push_back(WORD(cx));
    words_.push_back(WORD(cy));
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    put_text(caption);
    // This is the point size of the font that DS_SETFONT announces.
    words_.push_back(8);
    put_text(L"MS Shell Dlg");
}

void DialogTemplate::add(const std::wstring& window_class, const std::wstring& text, WORD id, DWORD style, short x,
                         short y, short cx, short cy, DWORD ex_style) {
    // Every item must start on a four-byte boundary; one padding word is added after odd-length
    // text.
    align_dword();
    put_dword(style | WS_CHILD);
    put_dword(ex_style);
    words_.push_back(WORD(x));
    words_.push_back(WORD(y));
    words_.push_back(WORD(cx));
    words_.push_back(WORD(cy));
    words_.push_back(id);
    put_text(window_class);
    put_text(text);
    words_.push_back(0);  // no creation data
    // Words 0 to 3 hold style and extended style, so word 4 is the item count the header declared
    // as 0.
    ++words_[4];          // cdit follows style and extended style (two words each)
}

void DialogTemplate::put_dword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
}

void DialogTemplate::put_text(const std::wstring& text) {
    // Each wchar_t becomes one WORD, followed by a zero terminator.
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
}

void DialogTemplate::align_dword() {
    if (words_.size() % 2) words_.push_back(0);
}

}  // namespace orvex::app
