#pragma once
// The pool editor: a modal dialog over the preferences page that fills in one pool and hands
// it to the page's working list (Add or Edit); nothing reaches the stored settings from here.
#include "kestrova/model/pool.h"
#include "kestrova/ui/dialog.h"

namespace kestrova {

class PreferencesPageInstance;

class EditPoolDialog : public Dialog {
public:
    // `mode` is the ID of the page's button that opened it: 1009 Add, 1010 Edit.
    EditPoolDialog(PreferencesPageInstance& owner, int mode, const Pool& pool);

    INT_PTR handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;

    PreferencesPageInstance& owner;
    int mode;
    Pool pool;

private:
    void load_controls();
    void store_controls();
    void on_ok();
    void refuse(const char* message, int focus_id);

    const Pool old_pool_;  // as handed in; every OK compares against it
};

}  // namespace kestrova
