/*
 * Keeps the modeless dialogs newest first; add ignores null dialogs and ones already present.
 */
#include "orvex/core/modeless_dialogs.h"

#include <algorithm>

namespace orvex::core {

void ModelessDialogs::add(HWND dialog) {
    if (!dialog || std::find(dialogs_.begin(), dialogs_.end(), dialog) != dialogs_.end()) return;
    dialogs_.insert(dialogs_.begin(), dialog);
}

void ModelessDialogs::remove(HWND dialog) { dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end()); }

}  // namespace orvex::core
