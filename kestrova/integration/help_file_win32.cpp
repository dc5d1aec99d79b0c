/*
 * Opens the help file with the shell, and shows a message box naming the component when that
 * fails.
 */
#include <windows.h>
// shared.h names HDROP, which the lean Windows header leaves out.
#include <shellapi.h>

#include "host/component_client.h"
#include "host/core_api.h"
#include "kestrova/integration/help_file.h"
#include "orvex/shared/shared.h"

namespace kestrova {

bool show_help_file() {
    std::string path = help_file_path();
    HINSTANCE result = uShellExecute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The shell reports success with a value above 32; values of 32 or less are error codes.
    if (reinterpret_cast<INT_PTR>(result) > 32) return true;
    orvex::core_api* core = orvex::get_core();
    // Without a core the message box has no owner window.
    uMessageBox(core ? core->get_main_window() : nullptr, "Unable to open help file", orvex::component_file_name(),
                MB_OK);
    return false;
}

}  // namespace kestrova
