#pragma once
// The Panels window's font service: the fonts of panels and of their labels (both the
// system's message font), and listeners told when the host's fonts change.
#include <windows.h>

#include <vector>

#include "host/panel.h"

namespace orvex::app {

class PanelFonts : public panel_font_manager {
public:
    void get_font(uint32_t which, tagLOGFONTW& out) override;
    void register_listener(panel_font_listener* listener) override;
    void deregister_listener(panel_font_listener* listener) override;

    // Tells every listener that both fonts changed.
    void fonts_changed();
    size_t listener_count() const { return listeners_.size(); }

private:
    std::vector<panel_font_listener*> listeners_;
};

}  // namespace orvex::app
