#pragma once
// The main window's body: UI elements side by side, split by draggable bars. Each place
// holds an instance of an element (found by its GUID among the registered ui_element
// services) or, when that element is not installed, a placeholder that keeps the stored
// configuration so that nothing is lost on saving.
//
// Instances are created with the host's callback (element_site.h) and released by the
// host: the host hides the instance's window and drops its reference; the component
// destroys its window then or from a later main-thread task. Visibility notifications go
// out when the host's window is hidden or shown again (minimised, covered by full screen).
// In layout editing mode a right-click (or the menu key) on an element shows the host's
// layout menu with the element's own items appended from identifier element_first_id.
#include <windows.h>
#include <windowsx.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orvex/app/element_site.h"
#include "orvex/app/window_binding.h"
#include "orvex/core/layout_data.h"

namespace orvex::app {

class LayoutHost : public ElementSite {
public:
    static constexpr uint32_t element_first_id = 1000;
    static constexpr int splitter_width = 4;  // at 96 dpi

    struct Events {
        std::function<void(const std::string&)> report_error;
        // Help text of the hovered layout-menu item; nullopt gives the status bar back.
        std::function<void(const std::optional<std::string>&)> menu_help;
        std::function<void()> editing_changed;
    };

    LayoutHost(HWND parent, Events events);
    ~LayoutHost();
    LayoutHost(const LayoutHost&) = delete;
    LayoutHost& operator=(const LayoutHost&) = delete;

    HWND window() const { return window_; }
    void move(const RECT& area);

    // The stored layout, or the default one (the playlist view beside the first installed
    // visualisation element) when there is none; a stored layout that cannot be read gives
    // the default too, and `problem` says why.
    void restore(const std::optional<std::vector<uint8_t>>& stored, std::string& problem);
    std::vector<uint8_t> save();
    // Releases every instance (the layout is empty afterwards).
    void clear();

    struct Place {
        guid element;
        std::string name;  // "<missing>" for a placeholder
        RECT rect;         // the place's window rectangle, in layout client coordinates
        HWND window;
        service_ptr_t<ui_element_instance> instance;  // none for a placeholder
    };
    size_t count() const { return slots_.size(); }
    Place place(size_t index) const;
    // Adds at the right end; answers the index. std::runtime_error when the element is not
    // registered; what instantiate raises passes on.
    size_t add(const guid& element, const std::vector<uint8_t>* config);
    void remove(size_t index);
    // Fixes the place's window so that its client area gets w × h; answers the layout size
    // that fits all places exactly (the main window then resizes to it).
    SIZE size_for_client(size_t index, int width, int height);

    bool editing() const { return editing_; }
    void set_editing(bool on);
    // Recreates the default font and notifies every instance.
    void fonts_changed();
    // Shown or hidden as the user sees the layout; notifies each instance of a change.
    void set_shown(bool shown);
    bool shown() const { return shown_; }
    // The configuration of the first instance of `element`, if placed.
    service_ptr_t<ui_element_config> config_of(const guid& element);

    // ElementSite
    bool request_activation(ui_element_instance* instance) override;
    bool is_edit_mode_enabled() override { return editing_; }
    HFONT query_font(const guid& what) override;

private:
    struct Slot {
        guid element;
        std::string name;
        service_ptr_t<ui_element_instance> instance;
        service_ptr_t<ElementCallback> callback;
        HWND placeholder = nullptr;
        std::vector<uint8_t> stored;  // a placeholder's configuration
        int width = 0;
        bool shown = true;
    };

    friend struct WindowBinding<LayoutHost>;
    bool ready() const { return window_ != nullptr; }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void report_error(const std::string& text) {
        if (events_.report_error) events_.report_error(text);
    }
    Slot make_slot(const guid& element, const std::vector<uint8_t>* config, int width);
    void release(Slot& slot);
    void relayout();
    HWND slot_window(const Slot& slot) const;
    int slot_at_window(HWND window) const;
    int splitter() const;  // the bars' width at the layout's dpi
    int splitter_at(int x) const;
    void context_menu(HWND target, POINT screen);
    void default_layout();

    HWND window_ = nullptr;
    Events events_;
    std::vector<Slot> slots_;
    HFONT font_ = nullptr;
    bool editing_ = false;
    bool shown_ = true;
    service_ptr_t<ui_element_instance> menu_instance_;  // while its items are in the layout menu
    int dragging_ = -1;  // splitter index while dragging
    int drag_x_ = 0;
};

}  // namespace orvex::app
