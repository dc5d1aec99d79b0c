#pragma once
// orvex.exe with its main window: for a person (no script) or driven by a script (--gui).
#include <functional>
#include <string>

#include "orvex/app/options.h"
#include "orvex/app/profile.h"

namespace orvex::app {

// Exit codes as for headless runs: 0, or 2 when a command failed. `profile` is locked.
int run_gui(const Options& options, Profile& profile, const std::function<void(const std::string&)>& print_line);

}  // namespace orvex::app
