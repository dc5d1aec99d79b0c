#pragma once
// The options dialog of one spectrum view: a modeless dialog owned by the view's window that
// writes every change straight into the view's settings, so the view is its live preview.
// "OK" keeps the changes; "Cancel" and "&Revert" load the snapshot taken at opening.
#include <windows.h>
// after windows.h, which it builds on
#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>

#include "host/service.h"
#include "host/ui_element.h"
#include "quenby/display/colour_list.h"
#include "quenby/settings/spectrum_settings.h"

namespace quenby {

class SpectrumWindow;

class SpectrumOptionsDialog {
public:
    explicit SpectrumOptionsDialog(SpectrumWindow& view) : view_(view) {}
    SpectrumOptionsDialog(const SpectrumOptionsDialog&) = delete;
    SpectrumOptionsDialog& operator=(const SpectrumOptionsDialog&) = delete;
    ~SpectrumOptionsDialog();

    // Creates the dialog, or activates it when it is open already.
    void open();
    // Destroys the dialog window, keeping the settings as they are.
    void close();
    HWND window() const { return window_; }

    // Writes every control from the settings, after bringing the values the loader keeps as
    // stored within the dialog's ranges.
    void refresh_controls();
    void enable_revert();

    // The 16 custom colours that every colour picker of the component shares.
    static DWORD* custom_colours();

private:
    static INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    bool handle(UINT message, WPARAM wp, LPARAM lp, LRESULT& result);

    SpectrumSettings& settings();
    void on_init();
    void on_destroy();
    void on_command(int id, int code);
    void on_notify(const NMHDR& header);
    void on_scroll(HWND spinner, int code, int position);
    bool on_draw_item(const DRAWITEMSTRUCT& item);
    void on_drop_files(HDROP drop);

    void update_control(int id);
    void show_value_in_force(int edit_id);
    void show_font_face();
    void set_spinner_range(int id, int low, int high);
    void set_spinner_position(int id, int position);
    int spinner_position(int id) const;
    void enable(int id, bool enabled);

    void ok();
    void cancel();
    void revert();
    void load_snapshot();
    void on_check_box(int id);
    void on_colour_button(int id);
    void on_font_button();
    void settings_menu();
    void channel_menu();
    int track_menu(HMENU menu, int button_id);
    // Moves the open menu's selection to item menu_highlight_ (counted among its selectable
    // items), once, when the menu first waits for input.
    void highlight_menu_item(HWND menu_window);

    // Colour and font pickers open only when no other modal dialog is up.
    bool may_open_modal();
    bool pick_colour(uint32_t& colour);

    std::vector<uint32_t>& colours();
    void rebuild_colours(int selection);
    void add_colour();
    void remove_colour();
    void reverse_colours();
    void edit_colour();
    void move_colour(int from, int to);

    SpectrumWindow& view_;
    HWND window_ = nullptr;
    orvex::service_ptr_t<orvex::ui_element_config> snapshot_;
    int refresh_depth_ = 0;
    int menu_highlight_ = -1;
    ColourList colour_list_;
    bool registered_ = false;
};

}  // namespace quenby
