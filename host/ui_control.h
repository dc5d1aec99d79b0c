#pragma once
#include "host/service.h"

namespace orvex {

class ui_control : public service_base {
    ORVEX_SERVICE_CLASS(ui_control, "{2DC57FF7-476D-42F5-A05A-60499896134A}")
public:
    virtual bool is_visible() = 0;
    virtual void activate() = 0;
    // Opens the host's preferences at the page `page`.
    virtual void show_preferences(const guid& page) = 0;
};

}  // namespace orvex
