/*
 * Runs the pool editor. Three tables pair each control ID with a member pointer of Pool, so
 * load_controls and store_controls move the text, number and flag fields with the same pairing;
 * only the 64-bit megabyte limit is handled on its own. On OK the entries are checked, copied into
 * `pool` and handed to the owning page as an addition or a replacement. Any refusal shows a
 * message, focuses the offending control and leaves the dialog open.
 */
#include "kestrova/ui/edit_pool_dialog.h"

#include <string>

#include "kestrova/engine/track_filter.h"
#include "kestrova/ui/preferences_page.h"
#include "kestrova/ui/resource.h"
#include "kestrova/ui/ui_rules.h"
#include "orvex/shared/shared.h"

namespace kestrova {

namespace {

struct TextField {
    int id;
    std::string Pool::*field;
};
constexpr TextField text_fields[] = {{IDC_POOL_NAME, &Pool::name},
                                     {IDC_GROUP_EXPRESSION, &Pool::group_expression},
                                     {IDC_SORT_EXPRESSION, &Pool::sort_expression},
                                     {IDC_FILTER_EXPRESSION, &Pool::filter_expression}};

// This table holds uint32_t members only; megabyte_limit is 64-bit and cannot enter it.
struct NumberField {
    int id;
    uint32_t Pool::*field;
};
constexpr NumberField number_fields[] = {{IDC_PRIORITY, &Pool::priority},
                                         {IDC_GROUP_COUNT, &Pool::group_count},
                                         {IDC_TRACK_LIMIT, &Pool::track_limit},
                                         {IDC_MINUTE_LIMIT, &Pool::minute_limit}};

struct FlagField {
    int id;
    bool Pool::*field;
};
constexpr FlagField flag_fields[] = {{IDC_WEIGHT_BY_GROUP_SIZE, &Pool::weight_by_group_size},
                                     {IDC_LIMIT_AFTER_SORT, &Pool::limit_after_sort},
                                     {IDC_SORT_LIMIT_EACH_GROUP, &Pool::sort_limit_each_group},
                                     {IDC_EXCLUDE_TARGET_TRACKS, &Pool::exclude_target_tracks}};

std::string dialog_text(HWND dialog, int id) {
    orvex::string8 text;
    uGetDlgItemText(dialog, UINT(id), text);
    return text.str();
}

void set_number(HWND dialog, int id, uint64_t value) {
    uSetDlgItemText(dialog, UINT(id), std::to_string(value).c_str());
}

}  // namespace

// old_pool_ keeps the name the pool had on opening, which replace_pool needs to tell a rename from
// an unchanged name.
EditPoolDialog::EditPoolDialog(PreferencesPageInstance& page, int edit_mode, const Pool& edited)
    : owner(page), mode(edit_mode), pool(edited), old_pool_(edited) {}

INT_PTR EditPoolDialog::handle_message(HWND, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        // Answering 0 to WM_INITDIALOG keeps the system from setting the default focus.
        case WM_INITDIALOG: load_controls(); return 0;
        case WM_COMMAND:
            // The whole wparam is compared, so only notification code 0, a button click or menu
            // command, counts.
            if (DWORD(wparam) == IDOK)
                on_ok();
            else if (DWORD(wparam) == IDCANCEL)
                EndDialog(hwnd, IDCANCEL);
            return 0;
        default: return 0;
    }
}

void EditPoolDialog::load_controls() {
    // Scripts pasted from elsewhere may be long; an edit control's own limit would cut them.
    for (int id : {IDC_GROUP_EXPRESSION, IDC_FILTER_EXPRESSION, IDC_SORT_EXPRESSION})
        SendDlgItemMessageW(hwnd, id, EM_SETLIMITTEXT, 0, 0);
    for (const TextField& f : text_fields) uSetDlgItemText(hwnd, UINT(f.id), (pool.*f.field).c_str());
    for (const NumberField& f : number_fields) set_number(hwnd, f.id, pool.*f.field);
    set_number(hwnd, IDC_MEGABYTE_LIMIT, pool.megabyte_limit);
    for (const FlagField& f : flag_fields) CheckDlgButton(hwnd, f.id, (pool.*f.field) ? BST_CHECKED : BST_UNCHECKED);
}

void EditPoolDialog::store_controls() {
    for (const TextField& f : text_fields) pool.*f.field = dialog_text(hwnd, f.id);
    for (const NumberField& f : number_fields) pool.*f.field = parse_unsigned32(dialog_text(hwnd, f.id));
    pool.megabyte_limit = parse_unsigned64(dialog_text(hwnd, IDC_MEGABYTE_LIMIT));
    for (const FlagField& f : flag_fields) pool.*f.field = IsDlgButtonChecked(hwnd, f.id) == BST_CHECKED;
}

void EditPoolDialog::refuse(const char* message, int focus_id) {
    uMessageBox(hwnd, message, "kestrova", MB_OK);
    // With lparam TRUE, wparam is the control's handle, and the dialog moves focus to it as
    // tabbing would.
    SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hwnd, focus_id)), TRUE);
}

// The first two checks read the controls directly, so a refusal there leaves `pool` as it was; the
// name check runs only after store_controls has overwritten it.
void EditPoolDialog::on_ok() {
    if (dialog_text(hwnd, IDC_GROUP_EXPRESSION).empty())
        return refuse("The group expression cannot be empty.", IDC_GROUP_EXPRESSION);
    std::string filter = dialog_text(hwnd, IDC_FILTER_EXPRESSION);
    if (!filter.empty() && !validate_query(filter.c_str()))
        return refuse("Invalid filter expression.", IDC_FILTER_EXPRESSION);
    store_controls();
    // Any mode other than IDC_ADD replaces old_pool_.
    const bool stored = mode == IDC_ADD ? owner.add_pool(pool) : owner.replace_pool(pool, old_pool_);
    if (!stored) return refuse("A pool with this name already exists.", IDC_POOL_NAME);
    EndDialog(hwnd, IDOK);
}

}  // namespace kestrova
