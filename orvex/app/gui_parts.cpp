#include "orvex/app/gui_session.h"

namespace orvex::app {

void install_gui_parts(GuiSession&) {
    // Further parts of the GUI host join here: install_<part>(session);
}

}  // namespace orvex::app
