/*
 * Both panel fonts are the system's nonclient message font, and the stock GUI font is the fallback
 * when that query fails. Listeners are kept in a list without duplicates, and fonts_changed walks
 * that list.
 */
#include "orvex/app/panel_fonts.h"

#include <algorithm>

namespace orvex::app {

void PanelFonts::get_font(uint32_t, tagLOGFONTW& out) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        out = metrics.lfMessageFont;
        return;
    }
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof out, &out);
}

void PanelFonts::register_listener(panel_font_listener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void PanelFonts::deregister_listener(panel_font_listener* listener) { std::erase(listeners_, listener); }

void PanelFonts::fonts_changed() {
    // A listener may deregister while it is told; work on a copy.
    const std::vector<panel_font_listener*> listeners = listeners_;
    // Each listener in the copy is told only while it is still registered, so one removed by an
    // earlier listener's callback is skipped.
    for (panel_font_listener* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->on_font_changed(changed_panels | changed_labels);
}

}  // namespace orvex::app
