#pragma once
// The spectrum as a panel of the second layout host. The host creates one per request and
// asks it for its window; the panel takes its default font from the host's panel font
// service when exactly one is installed, and from the system's icon-title font otherwise.
#include <windows.h>

#include "host/panel.h"
#include "quenby/display/spectrum_window.h"

namespace quenby {

inline constexpr orvex::guid spectrum_panel_guid = orvex::make_guid("{A0A0BC00-BFAD-4007-A61A-A60781911501}");
inline constexpr uint32_t spectrum_panel_type = 3;

class SpectrumPanel : public orvex::panel_window, private ViewHost, private orvex::panel_font_listener {
public:
    SpectrumPanel() = default;
    ~SpectrumPanel();

    orvex::guid get_extension_guid() override { return spectrum_panel_guid; }
    void get_name(orvex::string_out& out) override { out.set_string("Quenby"); }
    void set_config(orvex::stream_reader* reader, size_t size, orvex::abort_callback& abort) override;
    void get_config(orvex::stream_writer* writer, orvex::abort_callback& abort) override;
    void import_config(orvex::stream_reader* reader, size_t size, orvex::abort_callback& abort) override {
        set_config(reader, size, abort);
    }
    void export_config(orvex::stream_writer* writer, orvex::abort_callback& abort) override {
        get_config(writer, abort);
    }
    bool have_config_popup() override { return false; }
    bool show_config_popup(HWND) override { return false; }
    void get_menu_items(orvex::panel_menu_hook& hook) override;
    bool get_description(orvex::string_out&) override { return false; }
    void get_category(orvex::string_out& out) override { out.set_string("Visualisations"); }
    bool get_short_name(orvex::string_out&) override { return false; }
    bool get_prefer_multiple_instances() override { return false; }
    uint32_t get_type() override { return spectrum_panel_type; }
    bool get_is_single_instance() override { return false; }
    bool is_available(orvex::panel_host*) override { return true; }
    HWND create_or_transfer_window(HWND parent, orvex::panel_host* host) override;
    void destroy_window() override;
    HWND get_wnd() override { return view_.window(); }
    orvex::ui_size_limits get_size_limits() override { return orvex::ui_size_limits{}; }

    SpectrumWindow& view() { return view_; }
    bool has_font_service() const { return fonts_.is_valid(); }

private:
    FontBlock default_font() override;
    void on_font_changed(uint32_t changed) override;

    SpectrumWindow view_{*this};
    orvex::service_ptr_t<orvex::panel_font_manager> fonts_;
};

}  // namespace quenby
