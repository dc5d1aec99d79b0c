#pragma once
// The spectrum as an element of the host's own layout: one instance per placed view, kept in
// a component-wide list (newest first) so that the host's bump request can find one to flash.
// The host's last release is deferred to a main-thread task, so a window is never destroyed
// inside the call that released it.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "host/ui_control.h"
#include "host/ui_element.h"
#include "quenby/display/spectrum_window.h"

namespace quenby {

inline constexpr orvex::guid spectrum_subclass_guid = orvex::make_guid("{1F3C62F2-8BB5-4700-9E82-8C4822F01835}");

// Menu command offsets from the first identifier.
enum : uint32_t { command_fullscreen = 0, command_options = 1 };

// Font heights scaled to 0.7: −11 gives −8, 12 gives 8.
int32_t scale_font_height(int32_t height);

class SpectrumElementInstance final : public orvex::ui_element_instance, private ViewHost {
public:
    // A new instance whose window exists inside `parent`; errors pass to the caller.
    static orvex::service_ptr_t<orvex::ui_element_instance> instantiate(HWND parent, orvex::ui_element_config* config,
                                                                        orvex::ui_element_instance_callback* callback);
    // The live list, newest first.
    static SpectrumElementInstance* newest();
    SpectrumElementInstance* next_live() const { return next_; }
    static size_t live_count();

    SpectrumWindow& view() { return view_; }
    orvex::ui_element_instance_callback* callback() const { return callback_.get_ptr(); }

    int add_ref() noexcept override;
    int release() noexcept override;

    HWND get_wnd() override { return view_.window(); }
    void set_configuration(orvex::ui_element_config* config) override;
    orvex::service_ptr_t<orvex::ui_element_config> get_configuration() override;
    orvex::guid get_guid() override;
    orvex::guid get_subclass() override { return spectrum_subclass_guid; }
    double get_focus_priority() override { return 0.0; }
    void set_default_focus() override;
    bool get_focus_priority_subclass(double& out, const orvex::guid& subclass) override;
    bool set_default_focus_subclass(const orvex::guid& subclass) override;
    orvex::ui_size_limits get_size_limits() override { return orvex::ui_size_limits{}; }
    void notify(const orvex::guid& what, size_t param1, size_t param2, size_t param2_size) override;
    bool edit_mode_context_menu_test(const tagPOINT&, bool) override { return true; }
    void edit_mode_context_menu_build(const tagPOINT& point, bool from_keyboard, HMENU menu,
                                      uint32_t first_id) override;
    void edit_mode_context_menu_command(const tagPOINT& point, bool from_keyboard, uint32_t id,
                                        uint32_t first_id) override;
    bool edit_mode_context_menu_get_focus_point(tagPOINT&) override { return false; }
    bool edit_mode_context_menu_get_description(uint32_t id, uint32_t first_id, orvex::string_out& out) override;

private:
    explicit SpectrumElementInstance(orvex::ui_element_instance_callback* callback);
    ~SpectrumElementInstance();

    FontBlock default_font() override;
    bool before_message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool after_message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void window_gone() override;

    void final_release();
    void link();
    void unlink();
    void show_own_menu(LPARAM lp);
    void show_description(WPARAM wp, LPARAM lp);

    SpectrumWindow view_{*this};
    orvex::service_ptr_t<orvex::ui_element_instance_callback> callback_;
    SpectrumElementInstance** prev_link_ = nullptr;
    SpectrumElementInstance* next_ = nullptr;
    bool destroying_ = false;
    std::atomic<int> release_deferred_{0};
    std::atomic<int> refs_{0};
};

// Flashes and focuses the newest live instance the host agrees to activate; false when none.
bool bump_instances();

}  // namespace quenby
