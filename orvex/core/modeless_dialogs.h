#pragma once
// The modeless-dialog manager: the dialogs whose keyboard navigation the host's message
// loop provides (IsDialogMessage for each). Portable: the loop lives in the GUI host.
#include <vector>

#include "host/modeless_dialog.h"
#include "orvex/core/live_object.h"

namespace orvex::core {

class ModelessDialogs : public modeless_dialog_manager {
public:
    // Adding a dialog twice keeps one entry; removing an unknown one does nothing.
    void add(HWND dialog) override;
    void remove(HWND dialog) override;
    // Newest first: a dialog opened from another gets the keys while both are up.
    const std::vector<HWND>& dialogs() const { return dialogs_; }

private:
    std::vector<HWND> dialogs_;
    LiveObject live_;
};

}  // namespace orvex::core
