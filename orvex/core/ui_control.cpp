#include "orvex/core/ui_control.h"

namespace orvex::core {

void UiControl::show_preferences(const guid& page) {
    requests_.push_back(page);
    if (report_) report_("preferences requested: " + guid_to_string(page));
}

}  // namespace orvex::core
