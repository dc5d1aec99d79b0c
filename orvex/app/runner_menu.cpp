// Main-menu commands of the runner.
#include "orvex/app/main_menu.h"
#include "orvex/app/runner.h"

namespace orvex::app {

// Handles the two menu verbs against a MainMenu built anew for each command. "list" splits
// MainMenu's listing into output lines. "run" resolves a path or GUID with find and runs the item,
// printing a word only when the item was greyed or hidden.
void Runner::menu_command(CommandWords& words) {
    const std::string what = words.take("menu command");
    if (what == "list") {
        words.finish();
        std::string listing = MainMenu::build().listing();
        // Each line ends at a '\n', so a listing that ends with a break prints no empty line after
        // it: start then equals the size and the loop stops.
        for (size_t start = 0; start < listing.size();) {
            size_t end = listing.find('\n', start);
            out_(listing.substr(start, end - start));
            start = end + 1;
        }
    } else if (what == "run") {
        const std::string path = words.rest("menu path or command GUID");
        MainMenu menu = MainMenu::build();
        const MenuItem* command = nullptr;
        try {
            command = &menu.find(path);
        } catch (const std::runtime_error& e) {
            throw CommandError(e.what());
        }
        switch (MainMenu::run(*command)) {
            case MainMenu::RunResult::disabled: out_("disabled"); break;
            case MainMenu::RunResult::hidden: out_("hidden"); break;
            case MainMenu::RunResult::ran: break;
        }
    } else {
        throw CommandError("unknown menu command: " + what);
    }
}

}  // namespace orvex::app
