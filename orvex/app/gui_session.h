#pragma once
// What the GUI host's parts share: the host and its components, the main window with its
// layout, the output of a scripted run, and the hooks through which further parts (the
// preferences dialog, the Panels window) join in.
//
// Adding a part: write `void install_<part>(GuiSession&)` and call it from install_gui_parts
// (gui_parts.cpp). There it may
//   - add host items to the File, Edit or View menu: session.main.add_host_command(...);
//   - take the UI-control service's preferences handler (host.ui_control());
//   - register screenshot targets (add_window_target) and font-change listeners;
//   - keep its objects alive in session.parts (released, newest first, before the window goes).
// Runner commands of a part go into the table of gui_commands.cpp (see gui_commands.h).
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

namespace orvex::core {
class Host;
}

namespace orvex::app {

class ComponentSet;
class CommandWords;
class MainWindow;
class LayoutHost;
class GuiLoop;
class PopupAnswer;
class KeyboardNavigation;
class Profile;

// Anything a part keeps for the session's lifetime.
class GuiPart {
public:
    virtual ~GuiPart() = default;
};

struct GuiSession {
    GuiSession(core::Host& h, ComponentSet& c, MainWindow& m, LayoutHost& l, std::function<void(const std::string&)> o,
               GuiLoop& lp, PopupAnswer& p)
        : host(h), components(c), main(m), layout(l), out(std::move(o)), loop(lp), popup(p) {}

    core::Host& host;
    ComponentSet& components;
    MainWindow& main;
    LayoutHost& layout;
    // Lines of a scripted run's output (standard output); unused without a script.
    std::function<void(const std::string&)> out;
    GuiLoop& loop;
    PopupAnswer& popup;
    // When the session began: "wait until MS" counts from here.
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // A window the screenshot command can name: "screenshot FILE <name> ARGS...". The
    // resolver reads its arguments and answers the window, or throws CommandError.
    using WindowTarget = std::function<HWND(CommandWords&)>;
    void add_window_target(const std::string& name, WindowTarget resolve) { window_targets[name] = std::move(resolve); }
    std::map<std::string, WindowTarget> window_targets;

    // Called after the host's fonts changed (the "fonts changed" command, a system change).
    std::vector<std::function<void()>> font_listeners;

    std::vector<std::unique_ptr<GuiPart>> parts;

    // Tab, F6 and the menu keys in the host's frames; a part with a window of panes adds it.
    KeyboardNavigation* keyboard = nullptr;

    // The profile folder, and the profile through which parts read their entries and make
    // them sources that it saves.
    std::string profile;
    Profile* keeper = nullptr;
    // A part's change a person confirmed (OK, Apply): saved soon, even while dialogs are open.
    std::function<void()> confirmed_change;

    // An error that reached a window procedure of the host. Scripted runs print
    // "error: TEXT" and end with exit code 2; otherwise it goes to the error output and a
    // message box.
    std::function<void(const std::string&)> report_error;
};

// Called once the main window and its layout exist, before the script starts.
void install_gui_parts(GuiSession& session);

}  // namespace orvex::app
