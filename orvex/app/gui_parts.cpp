#include "orvex/app/gui_panels.h"
#include "orvex/app/gui_session.h"

namespace orvex::app {

void install_preferences(GuiSession& session);  // gui_preferences.cpp
void install_keyboard(GuiSession& session);     // gui_keyboard.cpp

void install_gui_parts(GuiSession& session) {
    install_keyboard(session);
    install_preferences(session);
    // Further parts of the GUI host join here: install_<part>(session);
    install_panels(session);
}

}  // namespace orvex::app
