#pragma once
// The user-interface control service: the main window, the preferences, the status bar.
#include "host/service.h"

namespace orvex {

// Takes the status bar over while it lives; its last release gives the bar back to the host.
class ui_status_text_override : public service_base {
    ORVEX_SERVICE_CLASS(ui_status_text_override, "{9A7D2C61-E5B4-4F38-8D0A-C36E1F9B4D72}")
public:
    virtual void override_text(const char* text) = 0;
    virtual void revert_text() = 0;
};

class ui_control : public service_base {
    ORVEX_SERVICE_CLASS(ui_control, "{2DC57FF7-476D-42F5-A05A-60499896134A}")
public:
    virtual bool is_visible() = 0;
    virtual void activate() = 0;
    // Opens the host's preferences at the page `page`.
    virtual void show_preferences(const guid& page) = 0;
    // A new override of the status bar's text; false when the host has no status bar to lend.
    virtual bool override_status_text_create(service_ptr_t<ui_status_text_override>& out) = 0;
};

}  // namespace orvex
