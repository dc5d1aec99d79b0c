#pragma once
// A dialog template built in memory, so the host's dialogs need no resource script:
//   DialogTemplate t(L"Preferences", style, 486, 335);
//   t.add(L"SysTreeView32", L"", 100, tree_style, 7, 7, 130, 300);
//   CreateDialogIndirectParamW(instance, t.get(), owner, proc, param);
// Positions and sizes are in dialog units of the font "MS Shell Dlg" 8.
#include <windows.h>

#include <string>
#include <vector>

namespace orvex::app {

class DialogTemplate {
public:
    DialogTemplate(const std::wstring& caption, DWORD style, DWORD ex_style, short cx, short cy);
    void add(const std::wstring& window_class, const std::wstring& text, WORD id, DWORD style, short x, short y,
             short cx, short cy, DWORD ex_style = 0);
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void put_dword(DWORD value);
    void put_text(const std::wstring& text);
    void align_dword();

    std::vector<WORD> words_;
};

}  // namespace orvex::app
