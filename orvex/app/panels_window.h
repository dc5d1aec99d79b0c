#pragma once
// The "Panels" window: the host's second layout host. It lists the registered panel_window
// services by category and name, places panels side by side (each under a caption strip
// whose right-click shows the panel's menu items), keeps their configuration through stream
// readers and writers, and saves and restores them with the profile. A stored panel whose
// service is not installed stays as a placeholder that keeps its bytes.
//
// Stored form: u32 count, then per panel its extension GUID (16 bytes), u32 size and the
// configuration bytes.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/panel.h"

namespace orvex::app {

class PanelsWindow {
public:
    struct Events {
        std::function<void(const std::string&)> report_error;
    };

    explicit PanelsWindow(Events events);
    ~PanelsWindow();
    PanelsWindow(const PanelsWindow&) = delete;
    PanelsWindow& operator=(const PanelsWindow&) = delete;

    HWND window() const { return window_; }
    // Shows the window; with a size, the panels' area gets it.
    void show(std::optional<SIZE> area);

    struct Offer {
        guid extension;
        std::string category;
        std::string name;
    };
    // The registered panels, by category and then name.
    static std::vector<Offer> offers();

    size_t count() const { return slots_.size(); }
    // Adds at the right end and answers the index. std::runtime_error when no registered
    // panel has that extension GUID; errors of the panel pass on.
    size_t add(const guid& extension, const std::vector<uint8_t>* config);
    void remove(size_t index);
    // The panel's configuration through its writer (a placeholder's stored bytes).
    std::vector<uint8_t> config(size_t index);
    // The panel's window; null for a placeholder.
    HWND window_of(size_t index) const { return slots_.at(index).window; }
    std::string name(size_t index) const { return slots_.at(index).name; }

    struct MenuItem {
        uint32_t type;
        std::string name;
        service_ptr_t<panel_menu_node> node;
    };
    std::vector<MenuItem> menu_items(size_t index);

    // A stored set that cannot be read gives no panels, and `problem` says why.
    void restore(const std::optional<std::vector<uint8_t>>& stored, std::string& problem);
    std::vector<uint8_t> save();
    // Destroys every panel's window and lets go of it.
    void clear();

private:
    struct Slot {
        guid extension;
        std::string name;
        service_ptr_t<panel_window> panel;  // none for a placeholder
        HWND window = nullptr;
        std::vector<uint8_t> stored;  // a placeholder's configuration
    };
    class Site;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    Slot make_slot(const guid& extension, const std::vector<uint8_t>* config);
    void release(Slot& slot);
    void relayout();
    void paint();
    // The window's font and sizes follow its dpi.
    void apply_dpi();
    int bar_height() const;      // the offers and "Add" above the panels
    int caption_height() const;  // the strip with a panel's name
    void fill_offers();
    void add_chosen_offer();
    void caption_menu(size_t index, POINT screen);
    int slot_at_caption(POINT client) const;

    Events events_;
    HWND window_ = nullptr;
    HWND offers_box_ = nullptr;
    HWND add_button_ = nullptr;
    std::vector<Offer> shown_offers_;
    std::vector<Slot> slots_;
    service_ptr_t<panel_host> site_;
    HFONT font_ = nullptr;  // owned
    UINT dpi_ = 96;
};

}  // namespace orvex::app
