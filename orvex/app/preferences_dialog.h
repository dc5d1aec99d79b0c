#pragma once
// The host's preferences dialog: a tree of pages on the left, the shown page on the right,
// Help, OK, Cancel and Apply below. The tree holds the host's own pages ("Components", the
// loaded components with their versions; "Tools", the branch where component pages go) and
// every registered preferences_page (v3) under its parent. A component page's window is made
// by its instantiate when the user shows it and destroyed when the user leaves it (the
// instance released after that); Apply is enabled from the instance's state, re-read on
// every on_state_changed. Leaving a page with unapplied changes asks whether to apply them.
//
// Modeless, owned by the main window; it registers with the modeless-dialog manager when
// the host has one, so the message loop gives it keyboard navigation.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/guid.h"
#include "host/preferences_page.h"

namespace orvex::app {

class ComponentSet;

// Control IDs, for tests and the runner.
enum PreferencesControl : int {
    prefs_tree = 1100,
    prefs_page_frame = 1101,
    prefs_components_list = 1102,
    prefs_tools_text = 1103,
    prefs_apply = 0x3021,  // the system's ID of Apply buttons
    prefs_help = IDHELP,
};

class PreferencesDialog {
public:
    PreferencesDialog(HWND owner, const ComponentSet& components);
    ~PreferencesDialog();
    PreferencesDialog(const PreferencesDialog&) = delete;
    PreferencesDialog& operator=(const PreferencesDialog&) = delete;

    // Opens the dialog (or brings it to the front) at `page`; false when no page has that
    // GUID (the dialog then stays on its current page, or opens at the first).
    bool open(const guid& page);
    bool is_open() const { return hwnd_ != nullptr; }
    HWND window() const { return hwnd_; }
    // The page shown: its GUID and name (null GUID and "" when closed).
    guid current_page() const;
    std::string current_name() const;
    bool apply_enabled() const;
    // The window of the component page shown, or null.
    HWND page_window() const;

    // The buttons, as a click on them does.
    void press_ok();
    void press_apply();
    void press_cancel();

    // Told after a page applied its edits (OK, Apply, or leaving a page with Yes).
    void set_applied_listener(std::function<void()> listener) { applied_ = std::move(listener); }

private:
    class Callback;
    struct Node {
        guid id;
        std::string name;
        guid parent;
        double priority = 0;
        service_ptr_t<preferences_page_v3> page;  // null for the host's own pages
        HTREEITEM item = nullptr;
    };

    static INT_PTR CALLBACK dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    INT_PTR handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void on_init();
    void on_command(WORD id);
    LRESULT on_notify(const NMHDR& header);
    void collect_pages();
    void fill_tree();
    void fill_components();
    bool select(const guid& page);
    // Asks about unapplied changes; false when the user wants to stay.
    bool may_leave();
    void leave_page();
    void show_node(size_t index);
    void on_state_changed();
    void apply();
    void help();
    void close();
    RECT page_rect() const;

    HWND owner_;
    std::function<void()> applied_;
    const ComponentSet& components_;
    HWND hwnd_ = nullptr;
    std::vector<Node> nodes_;
    size_t current_ = SIZE_MAX;
    service_ptr_t<preferences_page_instance> instance_;
    service_ptr_t<Callback> callback_;
    bool modeless_registered_ = false;
};

}  // namespace orvex::app
