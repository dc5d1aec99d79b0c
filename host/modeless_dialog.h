#pragma once
// Modeless dialogs registered here get their keyboard navigation (Tab, Enter, Esc) from the
// host's message loop.
#include "host/service.h"
#include "host/win_types.h"

namespace orvex {

class modeless_dialog_manager : public service_base {
    ORVEX_SERVICE_CLASS(modeless_dialog_manager, "{C71B99BD-12C5-48FE-A9C0-469F6FEA88BF}")
public:
    virtual void add(HWND dialog) = 0;
    virtual void remove(HWND dialog) = 0;
};

}  // namespace orvex
