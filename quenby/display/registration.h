#pragma once
// The services quenby registers when it is loaded: its component version, the spectrum as a
// UI element (a static instance) and as a panel of the second layout host (a new object per
// request).
#include "host/ui_element.h"

namespace quenby {

// The static element service, as handed to the host's full-screen request.
orvex::ui_element_v2& spectrum_element();

}  // namespace quenby
