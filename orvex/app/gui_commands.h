#pragma once
// The runner's GUI commands. Every verb is known in headless runs too, where it fails with
// "<verb> needs --gui" (exit code 2), except those that also have a headless meaning
// (`status`), which keep it there.
//
// Adding commands: write `void register_<part>_commands(GuiCommands&)` that adds verbs with
// handlers taking the session and the command's remaining words, and call it from
// register_gui_commands (gui_commands.cpp). A handler prints through session.out, throws
// CommandError for a bad argument or an unknown window, and may leave a modal dialog up:
// the script goes on inside its loop.
#include <functional>
#include <map>
#include <string>

#include "orvex/app/command_words.h"
#include "orvex/app/gui_session.h"

namespace orvex::app {

class Runner;

class GuiCommands {
public:
    using Handler = std::function<void(GuiSession&, CommandWords&)>;

    // `headless_builtin`: the runner's own command of that name serves headless runs.
    void add(const std::string& verb, Handler handler, bool headless_builtin = false);
    // Binds every verb to `session`, or without one makes each answer "needs --gui".
    void install(Runner& runner, GuiSession* session) const;

private:
    struct Entry {
        Handler handler;
        bool headless_builtin;
    };
    std::map<std::string, Entry> verbs_;
};

// Every GUI verb of the runner.
void register_gui_commands(GuiCommands& commands);

void register_window_commands(GuiCommands& commands);   // window, wait, status, dialogs, screenshot, popup
void register_element_commands(GuiCommands& commands);  // layout, element, editing, fonts
void register_dialog_commands(GuiCommands& commands);   // dialog
void register_preferences_commands(GuiCommands& commands);  // prefs
void register_keyboard_commands(GuiCommands& commands);     // key, focus

// Shared by handlers.
HWND find_top_level_window(const std::string& caption);  // visible, of this process; CommandError if none
std::string window_text(HWND window);
struct KeyPress {
    UINT vk = 0;
    bool alt = false;  // held down around the key, as for a mnemonic
};
// A virtual-key code as a number or a name ("apps", "enter", "esc", "tab", "a" ...), with
// "alt+" before it for the key pressed while Alt is held.
KeyPress parse_virtual_key(const std::string& text);
// A key press (down and up) to `target`, through IsDialogMessage of `dialog` when given,
// as the message loop delivers it.
void press_key(HWND target, HWND dialog, KeyPress key);

}  // namespace orvex::app
