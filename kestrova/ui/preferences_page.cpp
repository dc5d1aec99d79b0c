/*
 * Provides the Kestrova preferences page under the host's Tools branch. PreferencesPage only names
 * the page and creates a PreferencesPageInstance, which builds its dialog window at once. On
 * WM_INITDIALOG the instance copies the stored pool list and the autoadd settings into working and
 * saved fields. The list view, the buttons and the edit fields change only the working copies, and
 * the pool editor writes back through add_pool and replace_pool. get_state reports a change while
 * the working and saved values differ, and apply copies the working values into the persisted
 * settings.
 */
#include "kestrova/ui/preferences_page.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "host/core_api.h"
#include "host/playlist.h"
#include "host/service_factory.h"
#include "host/utf8.h"
#include "kestrova/integration/help_file.h"
#include "kestrova/integration/pool_commands.h"
#include "kestrova/model/settings.h"
#include "kestrova/ui/edit_pool_dialog.h"
#include "kestrova/ui/resource.h"
#include "kestrova/ui/ui_rules.h"
#include "orvex/shared/shared.h"

namespace kestrova {

namespace {

struct Column {
    const wchar_t* title;
    int width;  // dialog units
};
// "Priority" takes some of the room of "Group" so that its header and the largest priority
// show whole, and the four columns still fit beside the list's scroll bar.
constexpr Column columns[] = {{L"Name", 100}, {L"Priority", 50}, {L"Group", 100}, {L"Group count", 50}};

// The host's UTF-16 strings use char16_t, while the Windows API takes wchar_t of the same width.
const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

void set_cell(HWND list, int row, int column, const std::string& text) {
    std::u16string w = orvex::utf8_to_utf16(text);
    LVITEMW item{};
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(wide(w));
    // Column 0 inserts the row and the other columns set its subitem text, so each row's column 0
    // must be written first.
    if (column == 0) {
        item.mask = LVIF_TEXT;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    } else {
        SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    }
}

void set_enabled(HWND dialog, int id, bool enabled) {
    HWND control = GetDlgItem(dialog, id);
    // IsWindowEnabled may answer any nonzero value, so it is turned into a bool before comparing,
    // and the window is touched only when its state differs.
    if (control && (IsWindowEnabled(control) != FALSE) != enabled) EnableWindow(control, enabled);
}

std::string dialog_text(HWND dialog, int id) {
    orvex::string8 text;
    uGetDlgItemText(dialog, UINT(id), text);
    return text.str();
}

}  // namespace

// --- PreferencesPage -------------------------------------------------------------------

const char* PreferencesPage::get_name() { return "Kestrova"; }
orvex::guid PreferencesPage::get_guid() { return preferences_page_guid; }
orvex::guid PreferencesPage::get_parent_guid() { return orvex::preferences_branch::tools; }

// The help file's path serves as the page's help URL.
bool PreferencesPage::get_help_url(orvex::string_out& out) {
    out.set_string(help_file_path());
    return true;
}

orvex::service_ptr_t<orvex::preferences_page_instance> PreferencesPage::instantiate(
    HWND parent, orvex::preferences_page_callback* callback) {
    // The window exists before the host receives the instance, so get_wnd can answer it right
    // away.
    auto instance = orvex::make_service<PreferencesPageInstance>(parent, callback);
    instance->create_window();
    return instance;
}

// --- PreferencesPageInstance -----------------------------------------------------------

PreferencesPageInstance::PreferencesPageInstance(HWND parent_window, orvex::preferences_page_callback* page_callback)
    : parent(parent_window), callback(page_callback) {}

PreferencesPageInstance::~PreferencesPageInstance() {
    if (hwnd && IsWindow(hwnd)) {
        HWND window = hwnd;
        // The slot is cleared first so that the WM_DESTROY sent by DestroyWindow finds no object
        // and never calls into one being destroyed.
        SetWindowLongPtrW(window, DWLP_USER, 0);
        hwnd = nullptr;
        DestroyWindow(window);
    }
}

bool PreferencesPageInstance::create_window() {
    // The cast matters: bound_dialog reads the parameter as a Dialog*, which may sit at a
    // different address than this within the derived object.
    return CreateDialogParamW(module_instance(), MAKEINTRESOURCEW(IDD_PREFERENCES), parent, dialog_proc,
                              reinterpret_cast<LPARAM>(static_cast<Dialog*>(this))) != nullptr;
}

uint32_t PreferencesPageInstance::get_state() {
    // pools_changed stays set once a pool has been added, edited or removed, even if the list
    // later matches the stored one again.
    bool changed = pools_changed || edit_patterns != saved_patterns || edit_max_items != saved_max_items ||
                   edit_max_minutes != saved_max_minutes || edit_max_remaining != saved_max_remaining;
    return changed ? uint32_t(orvex::preferences_state_changed) : 0u;
}

HWND PreferencesPageInstance::get_wnd() { return hwnd; }

void PreferencesPageInstance::apply() {
    // Copying edit into saved makes get_state answer 0 until the next change.
    pools.set_items(working_pools);
    pools_changed = false;
    saved_patterns = edit_patterns;
    playlist_patterns = saved_patterns;
    saved_max_items = edit_max_items;
    saved_max_minutes = edit_max_minutes;
    saved_max_remaining = edit_max_remaining;
    // The round trip through int keeps every value: 4294967295 is stored as -1 and read back by
    // on_init_dialog as 4294967295.
    autoadd_max_items = int(edit_max_items);
    autoadd_max_minutes = int(edit_max_minutes);
    autoadd_max_remaining = int(edit_max_remaining);
}

void PreferencesPageInstance::reset() {}

INT_PTR PreferencesPageInstance::handle_message(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: on_init_dialog(); return 0;
        case WM_COMMAND: on_command(wparam); return 0;
        case WM_NOTIFY: on_notify(*reinterpret_cast<const NMHDR*>(lparam)); return 0;
        default: return 0;
    }
}

void PreferencesPageInstance::on_init_dialog() {
    // The working copy is taken once per window; everything below edits only that copy until
    // apply.
    working_pools = pools.items();
    list_view = GetDlgItem(hwnd, IDC_POOL_LIST);
    SendMessageW(list_view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    insert_columns();
    fill_list();
    select_row(0);

    edit_patterns = playlist_patterns.get();
    saved_patterns = edit_patterns;
    fill_patterns();
    uSetDlgItemText(hwnd, IDC_PATTERNS, saved_patterns.c_str());

    // The fields' change notifications read these back, so they are set first.
    saved_max_items = edit_max_items = uint32_t(int(autoadd_max_items));
    saved_max_minutes = edit_max_minutes = uint32_t(int(autoadd_max_minutes));
    saved_max_remaining = edit_max_remaining = uint32_t(int(autoadd_max_remaining));
    SetDlgItemInt(hwnd, IDC_MAX_ITEMS, saved_max_items, FALSE);
    SetDlgItemInt(hwnd, IDC_MAX_MINUTES, saved_max_minutes, FALSE);
    SetDlgItemInt(hwnd, IDC_MAX_REMAINING, saved_max_remaining, FALSE);

    pools_changed = false;
    update_controls(true);
}

void PreferencesPageInstance::insert_columns() {
    int index = 0;
    for (const Column& c : columns) {
        RECT units{0, 0, c.width, 0};
        // MapDialogRect turns dialog units into pixels for the dialog's font: with an average
        // character width of 8 pixels, 100 units become 200.
        MapDialogRect(hwnd, &units);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = units.right;
        column.pszText = const_cast<wchar_t*>(c.title);
        column.iSubItem = index;
        SendMessageW(list_view, LVM_INSERTCOLUMNW, WPARAM(index), reinterpret_cast<LPARAM>(&column));
        ++index;
    }
}

void PreferencesPageInstance::fill_list() {
    // The list is rebuilt from scratch so that its rows match working_pools index for index, which
    // selected_index and the edit handlers rely on.
    SendMessageW(list_view, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (const Pool& pool : working_pools) {
        set_cell(list_view, row, 0, pool.name);
        set_cell(list_view, row, 1, std::to_string(pool.priority));
        set_cell(list_view, row, 2, pool.group_expression);
        set_cell(list_view, row, 3, std::to_string(pool.group_count));
        ++row;
    }
}

void PreferencesPageInstance::fill_patterns() {
    // Every playlist's current name is offered; choosing one puts that name in as the whole
    // pattern text.
    auto playlists = orvex::standard_api_create_t<orvex::playlist_manager>();
    const uint32_t count = playlists->get_playlist_count();
    for (uint32_t i = 0; i < count; ++i) {
        orvex::string8 name;
        playlists->playlist_get_name(i, name);
        uSendDlgItemMessageText(hwnd, IDC_PATTERNS, CB_ADDSTRING, 0, name.c_str());
    }
}

int PreferencesPageInstance::selected_index() const {
    // Answers -1 unless exactly one row is selected.
    if (SendMessageW(list_view, LVM_GETSELECTEDCOUNT, 0, 0) != 1) return -1;
    return int(SendMessageW(list_view, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void PreferencesPageInstance::select_row(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_view, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    SendMessageW(list_view, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

void PreferencesPageInstance::update_controls(bool focus_list) {
    const bool selected = SendMessageW(list_view, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
    set_enabled(hwnd, IDC_EDIT, selected);
    set_enabled(hwnd, IDC_REMOVE, selected);
    set_enabled(hwnd, IDC_PATTERNS, selected);
    // The limit fields are enabled only while the pattern text is non-empty and the list holds at
    // least one pool.
    const bool active = !edit_patterns.empty() && SendMessageW(list_view, LVM_GETITEMCOUNT, 0, 0) > 0;
    set_enabled(hwnd, IDC_MAX_ITEMS, active);
    set_enabled(hwnd, IDC_MAX_MINUTES, active);
    set_enabled(hwnd, IDC_MAX_REMAINING, active);
    if (focus_list) SetFocus(list_view);
}

// Used by the EN_CHANGE handlers, including those that SetDlgItemInt triggers during
// on_init_dialog.
uint32_t PreferencesPageInstance::field_value(int id) const { return parse_unsigned32(dialog_text(hwnd, id)); }

void PreferencesPageInstance::state_changed() {
    // callback may be null; then no change is reported.
    if (callback) callback->on_state_changed();
}

void PreferencesPageInstance::on_command(WPARAM wparam) {
    // wparam carries the control ID in its low word and the notification code in its high word, so
    // MAKELONG(id, code) matches one event of one control.
    switch (DWORD(wparam)) {
        case MAKELONG(IDC_ADD, BN_CLICKED): edit_pool(IDC_ADD, Pool()); break;
        case MAKELONG(IDC_EDIT, BN_CLICKED): {
            int row = selected_index();
            if (row >= 0 && size_t(row) < working_pools.size()) edit_pool(IDC_EDIT, working_pools[size_t(row)]);
            break;
        }
        case MAKELONG(IDC_REMOVE, BN_CLICKED): on_remove(); break;
        case MAKELONG(IDC_PATTERNS, CBN_SELCHANGE): {
            // During CBN_SELCHANGE the edit part still holds the old text, so the chosen item's
            // text is read from the list instead.
            LRESULT item = SendDlgItemMessageW(hwnd, IDC_PATTERNS, CB_GETCURSEL, 0, 0);
            if (item != CB_ERR) get_combo_item_text(GetDlgItem(hwnd, IDC_PATTERNS), int(item), edit_patterns);
            state_changed();
            update_controls(false);
            break;
        }
        case MAKELONG(IDC_PATTERNS, CBN_EDITCHANGE):
            edit_patterns = dialog_text(hwnd, IDC_PATTERNS);
            state_changed();
            update_controls(false);
            break;
        case MAKELONG(IDC_MAX_ITEMS, EN_CHANGE):
            edit_max_items = field_value(IDC_MAX_ITEMS);
            state_changed();
            break;
        case MAKELONG(IDC_MAX_MINUTES, EN_CHANGE):
            edit_max_minutes = field_value(IDC_MAX_MINUTES);
            state_changed();
            break;
        case MAKELONG(IDC_MAX_REMAINING, EN_CHANGE):
            edit_max_remaining = field_value(IDC_MAX_REMAINING);
            state_changed();
            break;
        default: break;
    }
}

void PreferencesPageInstance::on_notify(const NMHDR& header) {
    if (header.idFrom != IDC_POOL_LIST) return;
    if (header.code == LVN_ITEMCHANGED) {
        update_controls(true);
    } else if (header.code == NM_DBLCLK) {
        LVHITTESTINFO hit{};
        // A list view's NM_DBLCLK carries an NMITEMACTIVATE whose point is in the list's client
        // coordinates, as LVM_HITTEST expects.
        hit.pt = reinterpret_cast<const NMITEMACTIVATE&>(header).ptAction;
        int row = int(SendMessageW(list_view, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // Only a hit flagged as being on an item's label opens the editor.
        if (row >= 0 && (hit.flags & LVHT_ONITEMLABEL) && size_t(row) < working_pools.size()) {
            select_row(row);
            edit_pool(IDC_EDIT, working_pools[size_t(row)]);
        }
    }
}

void PreferencesPageInstance::edit_pool(int mode, const Pool& pool) {
    // The host may not let go of the page while its editor runs.
    orvex::service_ptr_t<orvex::preferences_page_instance> keep(this);
    EditPoolDialog dialog(*this, mode, pool);
    const bool accepted = dialog.show(IDD_EDIT_POOL, hwnd);
    // A cancelled editor does not clear a change made earlier.
    pools_changed = pools_changed || accepted;
    state_changed();
    // hwnd is null if the page window was destroyed while the modal editor ran.
    if (hwnd) update_controls(true);
}

void PreferencesPageInstance::on_remove() {
    // Removal touches only the working list; the stored pools change on apply.
    if (uMessageBox(hwnd, "Are you sure?", "Delete pool", MB_YESNO) != IDYES) return;
    remove_selected_pool();
    pools_changed = true;
    state_changed();
    update_controls(true);
}

int PreferencesPageInstance::find_pool(const std::string& name) const {
    // Names compare exactly, letter case included, so "Rock" and "rock" count as different pools.
    for (size_t i = 0; i < working_pools.size(); ++i)
        if (working_pools[i].name == name) return int(i);
    return -1;
}

bool PreferencesPageInstance::add_pool(const Pool& pool) {
    if (find_pool(pool.name) != -1) return false;
    working_pools.push_back(pool);
    // The list is re-sorted by name with letter case ignored, so the new pool's row follows from
    // its name rather than from the end of the list.
    std::sort(working_pools.begin(), working_pools.end(),
              [](const Pool& a, const Pool& b) { return stricmp_utf8(a.name.c_str(), b.name.c_str()) < 0; });
    fill_list();
    select_row(find_pool(pool.name));
    return true;
}

void PreferencesPageInstance::remove_selected_pool() {
    int row = selected_index();
    if (row < 0 || size_t(row) >= working_pools.size()) return;
    working_pools.erase(working_pools.begin() + row);
    SendMessageW(list_view, LVM_DELETEITEM, WPARAM(row), 0);
    // Removing row 3 selects row 2; removing row 0 selects the new row 0.
    select_row(std::max(row - 1, 0));
}

bool PreferencesPageInstance::replace_pool(const Pool& new_pool, const Pool& old_pool) {
    // Keeping the old name skips the duplicate test, which would otherwise find the pool itself.
    if (new_pool.name != old_pool.name && find_pool(new_pool.name) != -1) return false;
    // The row removed is the list's current selection; add_pool then re-inserts the pool at its
    // sorted place.
    remove_selected_pool();
    return add_pool(new_pool);
}

namespace {
// This object is at namespace scope, so it exists for the module's whole life.
orvex::service_factory_single_t<PreferencesPage> g_preferences_page;
}  // namespace

}  // namespace kestrova
