#pragma once
// The "Kestrova" page of the host's preferences: pools and autoadd, edited on working
// copies that reach the stored settings only when the host applies the page.
#include <windows.h>

#include <string>
#include <vector>

#include "host/preferences_page.h"
#include "kestrova/model/pool.h"
#include "kestrova/ui/dialog.h"

namespace kestrova {

class PreferencesPage : public orvex::preferences_page_v3 {
public:
    const char* get_name() override;
    orvex::guid get_guid() override;
    orvex::guid get_parent_guid() override;
    bool get_help_url(orvex::string_out& out) override;
    orvex::service_ptr_t<orvex::preferences_page_instance> instantiate(
        HWND parent, orvex::preferences_page_callback* callback) override;
};

class PreferencesPageInstance : public Dialog, public orvex::preferences_page_instance {
public:
    PreferencesPageInstance(HWND parent, orvex::preferences_page_callback* callback);
    // A release while the window still exists cuts the window off first, so that nothing
    // it receives later can reach this object.
    ~PreferencesPageInstance() override;

    // Creates the page window (template 101) as a child of the parent.
    bool create_window();

    uint32_t get_state() override;
    HWND get_wnd() override;
    void apply() override;
    void reset() override;

    INT_PTR handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;

    // Used by the pool editor: false when the name is taken.
    bool add_pool(const Pool& pool);
    bool replace_pool(const Pool& new_pool, const Pool& old_pool);

    HWND parent;
    orvex::service_ptr_t<orvex::preferences_page_callback> callback;
    HWND list_view = nullptr;
    std::vector<Pool> working_pools;
    bool pools_changed = false;
    std::string saved_patterns;
    uint32_t saved_max_items = 0, saved_max_minutes = 0, saved_max_remaining = 0;
    std::string edit_patterns;
    uint32_t edit_max_items = 0, edit_max_minutes = 0, edit_max_remaining = 0;

private:
    void on_init_dialog();
    void on_command(WPARAM wparam);
    void on_notify(const NMHDR& header);
    void insert_columns();
    void fill_list();
    void fill_patterns();
    int selected_index() const;
    void select_row(int row);
    void update_controls(bool focus_list);
    int find_pool(const std::string& name) const;
    void remove_selected_pool();
    void edit_pool(int mode, const Pool& pool);
    void on_remove();
    void state_changed();
    uint32_t field_value(int id) const;
};

}  // namespace kestrova
