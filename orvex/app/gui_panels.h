#pragma once
// The Panels window joined to the GUI host (gui_panels.cpp).
#include "orvex/app/gui_session.h"

namespace orvex::app {

class GuiCommands;

// Creates the Panels window, restores its panels from the profile, offers the panel font
// service, and adds the View menu's "&Panels" and the screenshot target "panel".
void install_panels(GuiSession& session);
// The runner's `panel` command.
void register_panel_commands(GuiCommands& commands);

}  // namespace orvex::app
