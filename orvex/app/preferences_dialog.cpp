/*
 * Builds and runs the modeless preferences dialog from an in-memory template. WM_INITDIALOG
 * collects the host's two branches and every preferences_page_v3 into nodes_, then fills the tree
 * and the components list. A tree selection calls show_node, which first destroys the previous
 * page through leave_page and then instantiates the chosen page or shows the components list or
 * the tools text. current_ indexes nodes_, instance_ holds the live page, and the Callback routes
 * a page's state changes to on_state_changed, which enables Apply. close tears down page,
 * callback, then window; WM_DESTROY unregisters and clears hwnd_, so open can create the dialog
 * again.
 */
#include "orvex/app/preferences_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "host/componentversion.h"
#include "host/core_api.h"
#include "host/modeless_dialog.h"
#include "orvex/app/component_set.h"
#include "orvex/app/dialog_template.h"
#include "orvex/app/win_text.h"
#include "orvex/core/live_object.h"
#include "orvex/shared/shared.h"

namespace orvex::app {

namespace {

constexpr const char* caption = "Preferences";
// Page area in dialog units; the components list, the tools text and each page window share it,
// converted to pixels by page_rect.
constexpr short page_x = 144, page_y = 7, page_cx = 335, page_cy = 300;

void report(HWND owner, const std::string& text) { uMessageBox(owner, text.c_str(), caption, MB_OK | MB_ICONERROR); }

// Returns the manager or null; keep holds the reference, so the returned pointer stays valid only
// while keep lives.
modeless_dialog_manager* modeless_manager(service_ptr_t<modeless_dialog_manager>& keep) {
    try {
        keep = standard_api_create_t<modeless_dialog_manager>();
    } catch (const std::exception&) {
        keep.release();  // a host without the service: the dialog works without keyboard help
    }
    return keep.get_ptr();
}

}  // namespace

// Told by the shown page that its state may have changed; outlives the dialog if a page
// keeps it, and then tells nobody.
class PreferencesDialog::Callback : public preferences_page_callback {
public:
    explicit Callback(PreferencesDialog* owner) : owner_(owner) {}
    void on_state_changed() override {
        if (owner_) owner_->on_state_changed();
    }
    void detach() { owner_ = nullptr; }

private:
    // Not owning; null after detach, so a call from a page that kept the callback does nothing.
    PreferencesDialog* owner_;
    core::LiveObject live_;
};

PreferencesDialog::PreferencesDialog(HWND owner, const ComponentSet& components)
    : owner_(owner), components_(components) {}

// close detaches the callback and destroys the window, so neither the dialog procedure nor a kept
// callback reaches this object once it is gone.
PreferencesDialog::~PreferencesDialog() { close(); }

bool PreferencesDialog::open(const guid& page) {
    if (!hwnd_) {
        DialogTemplate t(L"Preferences", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                         WS_EX_CONTROLPARENT, 486, 335);
        t.add(WC_TREEVIEWW, L"", prefs_tree,
              WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS |
                  TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
              7, 7, 130, 300);
        t.add(L"Static", L"", prefs_page_frame, 0, page_x, page_y, page_cx, page_cy);
        t.add(WC_LISTVIEWW, L"", prefs_components_list,
              WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER, page_x, page_y, page_cx, page_cy);
        t.add(L"Static", L"Pages of the installed components that extend the player.", prefs_tools_text, 0, page_x,
              page_y, page_cx, 20);
        t.add(L"Button", L"&Help", prefs_help, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 7, 314, 50, 14);
        t.add(L"Button", L"OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 321, 314, 50, 14);
        t.add(L"Button", L"Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 375, 314, 50, 14);
        // No mnemonic: a page's button may take A (kestrova's "&Add ..."), and Alt+A must reach
        // it rather than store the page's draft.
        t.add(L"Button", L"Apply", prefs_apply, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 429, 314, 50,
              14);
        // this travels as the init parameter, and WM_INITDIALOG runs on_init inside this call, so
        // nodes_ and the tree are filled before select below.
        HWND created = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner_, dialog_proc,
                                                  reinterpret_cast<LPARAM>(this));
        if (!created) return false;
        ShowWindow(created, SW_SHOW);
    } else {
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
    }
    if (select(page)) return true;
    // When the page is not found and nothing is shown yet, as on a first open, the first node
    // (Components) is selected so the dialog never opens blank; open still returns false.
    if (current_ == SIZE_MAX && !nodes_.empty()) TreeView_SelectItem(GetDlgItem(hwnd_, prefs_tree), nodes_[0].item);
    return false;
}

guid PreferencesDialog::current_page() const { return current_ < nodes_.size() ? nodes_[current_].id : null_guid; }

std::string PreferencesDialog::current_name() const { return current_ < nodes_.size() ? nodes_[current_].name : ""; }

bool PreferencesDialog::apply_enabled() const {
    return hwnd_ && IsWindowEnabled(GetDlgItem(hwnd_, prefs_apply)) != FALSE;
}

HWND PreferencesDialog::page_window() const { return instance_ ? instance_->get_wnd() : nullptr; }

void PreferencesDialog::press_ok() {
    if (hwnd_) SendMessageW(GetDlgItem(hwnd_, IDOK), BM_CLICK, 0, 0);
}
void PreferencesDialog::press_apply() {
    if (apply_enabled()) SendMessageW(GetDlgItem(hwnd_, prefs_apply), BM_CLICK, 0, 0);
}
void PreferencesDialog::press_cancel() {
    if (hwnd_) SendMessageW(GetDlgItem(hwnd_, IDCANCEL), BM_CLICK, 0, 0);
}

INT_PTR CALLBACK PreferencesDialog::dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<PreferencesDialog*>(lparam);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    }
    // Messages that arrive before WM_INITDIALOG find no stored pointer and return FALSE, the
    // default handling.
    auto* self = reinterpret_cast<PreferencesDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    // No exception may unwind into the system's frames.
    try {
        return self->handle_message(message, wparam, lparam);
    } catch (const std::exception& e) {
        report(hwnd, e.what());
    }
    return FALSE;
}

INT_PTR PreferencesDialog::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: on_init(); return TRUE;
        case WM_COMMAND:
            // Only button clicks are acted on; every WM_COMMAND still reports handled.
            if (HIWORD(wparam) == BN_CLICKED) on_command(LOWORD(wparam));
            return TRUE;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
            if (header.idFrom != prefs_tree && header.idFrom != prefs_components_list) return FALSE;
            // A dialog procedure returns a notification's result through DWLP_MSGRESULT; TRUE from
            // on_notify for TVN_SELCHANGING is what vetoes a selection change.
            SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, on_notify(header));
            return TRUE;
        }
        case WM_CLOSE: close(); return TRUE;
        case WM_DESTROY: {
            service_ptr_t<modeless_dialog_manager> manager;
            // A fresh manager reference is taken here; removal happens only when on_init
            // registered the window.
            if (modeless_registered_ && modeless_manager(manager)) manager->remove(hwnd_);
            modeless_registered_ = false;
            // Clearing the pointer keeps any later message to this window from reaching the
            // object.
            SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
            hwnd_ = nullptr;
            return TRUE;
        }
        default: return FALSE;
    }
}

void PreferencesDialog::on_init() {
    // Made before any page can be instantiated, since show_node hands this callback to each page.
    callback_ = make_service<Callback>(this);
    service_ptr_t<modeless_dialog_manager> manager;
    if (modeless_manager(manager)) {
        manager->add(hwnd_);
        modeless_registered_ = true;
    }
    collect_pages();
    fill_tree();
    fill_components();
}

void PreferencesDialog::collect_pages() {
    nodes_.clear();
    nodes_.push_back({preferences_branch::components, "Components", preferences_branch::root, 0, nullptr, nullptr});
    nodes_.push_back({preferences_branch::tools, "Tools", preferences_branch::root, 0, nullptr, nullptr});
    std::vector<Node> pages;
    service_enum_t<preferences_page> all;
    for (service_ptr_t<preferences_page> p; all.next(p);) {
        auto v3 = p.query<preferences_page_v3>();
        if (!v3) continue;  // nothing to show without instantiate
        pages.push_back({p->get_guid(), p->get_name(), p->get_parent_guid(), p->get_sort_priority(), v3, nullptr});
    }
    // Lower sort priority first, then name without regard to case; stable_sort keeps enumeration
    // order for pages equal in both. The two host nodes stay in front, outside the sort.
    std::stable_sort(pages.begin(), pages.end(), [](const Node& a, const Node& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return stricmp_utf8(a.name.c_str(), b.name.c_str()) < 0;
    });
    nodes_.insert(nodes_.end(), pages.begin(), pages.end());
}

void PreferencesDialog::fill_tree() {
    HWND tree = GetDlgItem(hwnd_, prefs_tree);
    // Parents first: a page goes under the node with its parent GUID once that node is in;
    // a page whose parent never appears goes to the root, so no page is ever lost.
    std::vector<bool> placed(nodes_.size(), false);
    // Repeats passes until one places nothing; a page listed before its parent is skipped in the
    // first pass and placed in the second, after the parent got its item.
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (placed[i]) continue;
            HTREEITEM parent = TVI_ROOT;
            if (nodes_[i].parent != preferences_branch::root) {
                auto it =
                    std::find_if(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.id == nodes_[i].parent; });
                // A parent GUID that no node has falls through to TVI_ROOT; a known parent not yet
                // inserted defers this node to a later pass.
                if (it != nodes_.end()) {
                    if (!it->item) continue;
                    parent = it->item;
                }
            }
            std::wstring name = widen(nodes_[i].name);
            TVINSERTSTRUCTW insert{};
            insert.hParent = parent;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT | TVIF_PARAM;
            insert.item.pszText = name.data();
            // The index into nodes_, which TVN_SELCHANGED hands back to show_node; nodes_ must not
            // be reordered while the tree lives.
            insert.item.lParam = LPARAM(i);
            nodes_[i].item = TreeView_InsertItem(tree, &insert);
            placed[i] = progress = true;
        }
    }
    // Expanded only after every insertion, so each node with children shows them.
    for (const Node& n : nodes_)
        if (n.item) TreeView_Expand(tree, n.item, TVE_EXPAND);
}

void PreferencesDialog::fill_components() {
    HWND list = GetDlgItem(hwnd_, prefs_components_list);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const wchar_t* titles[] = {L"File", L"Name", L"Version"};
    const int widths[] = {110, 150, 60};
    for (int c = 0; c < 3; ++c) {
        // Widths are dialog units; MapDialogRect turns the rectangle's right edge into pixels for
        // this dialog's font.
        RECT units{0, 0, widths[c], 0};
        MapDialogRect(hwnd_, &units);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = units.right;
        column.pszText = const_cast<wchar_t*>(titles[c]);
        ListView_InsertColumn(list, c, &column);
    }
    int row = 0;
    for (const LoadedComponent& c : components_.components()) {
        std::string name, version;
        component_version(c, name, version);
        std::wstring cells[] = {widen(c.file_name), widen(name), widen(version)};
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = cells[0].data();
        ListView_InsertItem(list, &item);
        ListView_SetItemText(list, row, 1, cells[1].data());
        ListView_SetItemText(list, row, 2, cells[2].data());
        ++row;
    }
}

bool PreferencesDialog::select(const guid& page) {
    // Only nodes that were placed in the tree can be selected.
    auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.id == page && n.item; });
    if (it == nodes_.end()) return false;
    TreeView_SelectItem(GetDlgItem(hwnd_, prefs_tree), it->item);
    // Selection goes through the tree's notifications, so may_leave can refuse it; the result is
    // true only when the page really became current.
    return current_page() == page;
}

LRESULT PreferencesDialog::on_notify(const NMHDR& header) {
    if (header.idFrom != prefs_tree) return 0;
    const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
    // Returning TRUE cancels the selection change, which keeps the page with its unapplied edits.
    if (header.code == TVN_SELCHANGINGW) return may_leave() ? FALSE : TRUE;
    if (header.code == TVN_SELCHANGEDW && change.itemNew.hItem) {
        show_node(size_t(change.itemNew.lParam));
        // A page may focus one of its controls when it opens; a person arrowing through the
        // tree goes on arrowing through the tree.
        if (change.action == TVC_BYKEYBOARD) SetFocus(header.hwndFrom);
    }
    return 0;
}

bool PreferencesDialog::may_leave() {
    // No page instance, or no pending change: leave without asking.
    if (!instance_ || !(instance_->get_state() & preferences_state_changed)) return true;
    std::string text = "The page \"" + current_name() + "\" has changes that are not applied. Apply them?";
    switch (uMessageBox(hwnd_, text.c_str(), caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        // Yes applies and leaves; No leaves without applying, as the page is then destroyed;
        // Cancel, or closing the box, keeps the page.
        case IDYES: apply(); return true;
        case IDNO: return true;
        default: return false;
    }
}

void PreferencesDialog::leave_page() {
    if (instance_) {
        // The page window is destroyed before the instance is released, and only while it still
        // exists.
        if (HWND page = instance_->get_wnd(); page && IsWindow(page)) DestroyWindow(page);
        instance_.release();
    }
    ShowWindow(GetDlgItem(hwnd_, prefs_components_list), SW_HIDE);
    ShowWindow(GetDlgItem(hwnd_, prefs_tools_text), SW_HIDE);
    // SIZE_MAX marks no page shown; current_page and current_name then give the null GUID and an
    // empty name.
    current_ = SIZE_MAX;
}

void PreferencesDialog::show_node(size_t index) {
    leave_page();
    if (index >= nodes_.size()) return;
    current_ = index;
    const Node& node = nodes_[index];
    if (node.page) {
        try {
            // A throwing instantiate is reported and leaves instance_ null, so the page area stays
            // empty while the node is still current.
            instance_ = node.page->instantiate(hwnd_, callback_.get_ptr());
        } catch (const std::exception& e) {
            report(hwnd_, "The page \"" + node.name + "\" could not be shown: " + e.what());
        }
        if (HWND page = page_window()) {
            RECT r = page_rect();
            // After the tree in the tab order, before the buttons.
            SetWindowPos(page, GetDlgItem(hwnd_, prefs_tree), r.left, r.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        }
    } else if (node.id == preferences_branch::components) {
        ShowWindow(GetDlgItem(hwnd_, prefs_components_list), SW_SHOW);
    } else {
        ShowWindow(GetDlgItem(hwnd_, prefs_tools_text), SW_SHOW);
    }
    string8 url;
    // Enabled only for a component page that reports a help URL; host nodes have no page, so Help
    // stays disabled there.
    EnableWindow(GetDlgItem(hwnd_, prefs_help), node.page && node.page->get_help_url(url));
    // Re-reads the state so Apply matches the new page, e.g. disabled after moving away from a
    // page with a pending change.
    on_state_changed();
}

RECT PreferencesDialog::page_rect() const {
    RECT r{page_x, page_y, page_x + page_cx, page_y + page_cy};
    MapDialogRect(hwnd_, &r);
    return r;
}

void PreferencesDialog::on_state_changed() {
    if (!hwnd_) return;
    const bool changed = instance_ && (instance_->get_state() & preferences_state_changed);
    HWND apply_button = GetDlgItem(hwnd_, prefs_apply);
    // EnableWindow is called only when the button's state differs from the page's.
    if ((IsWindowEnabled(apply_button) != FALSE) != changed) EnableWindow(apply_button, changed);
}

void PreferencesDialog::on_command(WORD id) {
    switch (id) {
        case IDOK:
            // OK applies only a page with pending changes, then closes either way.
            if (instance_ && (instance_->get_state() & preferences_state_changed)) apply();
            close();
            break;
        case IDCANCEL: close(); break;
        case prefs_apply: apply(); break;
        case prefs_help: help(); break;
        default: break;
    }
}

void PreferencesDialog::apply() {
    if (!instance_) return;
    instance_->apply();
    on_state_changed();
    if (applied_) applied_();
}

void PreferencesDialog::help() {
    if (current_ >= nodes_.size() || !nodes_[current_].page) return;
    string8 url;
    if (!nodes_[current_].page->get_help_url(url)) return;
    HINSTANCE result = uShellExecute(hwnd_, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports failure with a value of 32 or less.
    if (reinterpret_cast<INT_PTR>(result) <= 32) report(hwnd_, "Unable to open the help: " + url.str());
}

void PreferencesDialog::close() {
    if (!hwnd_) return;
    // Order matters: the page is destroyed while its callback still points here, then the callback
    // is cut off before the window goes.
    leave_page();
    if (callback_) {
        callback_->detach();
        callback_.release();
    }
    // WM_DESTROY, sent during this call, unregisters from the manager and clears hwnd_ and the
    // stored pointer.
    DestroyWindow(hwnd_);
    // on_init refills the nodes on the next open.
    nodes_.clear();
}

}  // namespace orvex::app
