#pragma once
// The UI-element utility service with its full-screen extension: toggle_fullscreen shows a
// new instance of the element (with the configuration of a placed instance of it, if any)
// in a borderless window over the whole monitor of the main window; Esc, or the same
// request again, closes it. While it is up the layout counts as hidden.
#include <windows.h>

#include <functional>

#include "orvex/app/element_site.h"
#include "orvex/core/live_object.h"

namespace orvex::app {

class LayoutHost;

class FullScreen : public ui_element_common_methods_v2, public ElementSite {
public:
    struct Events {
        std::function<void(bool)> covered;  // the layout is covered (true) or visible again
        std::function<void(const std::string&)> report_error;
    };
    FullScreen(LayoutHost& layout, Events events);
    ~FullScreen();

    bool find_by_guid(const guid& element, service_ptr_t<ui_element>& out) override;
    void toggle_fullscreen(ui_element* element, HWND parent) override;

    bool is_open() const { return window_ != nullptr; }
    HWND window() const { return window_; }
    void close();
    // The run ends: closes and answers no further request.
    void shutdown();
    // For the message loop: Esc in the full-screen window closes it.
    bool filter(const MSG& msg);

    bool request_activation(ui_element_instance* instance) override { return instance == instance_.get_ptr(); }
    bool is_edit_mode_enabled() override { return false; }
    HFONT query_font(const guid& what) override;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void focus_view();

    LayoutHost& layout_;
    Events events_;
    HWND window_ = nullptr;
    bool shut_down_ = false;
    service_ptr_t<ui_element_instance> instance_;
    service_ptr_t<ElementCallback> callback_;
    core::LiveObject live_;
};

}  // namespace orvex::app
