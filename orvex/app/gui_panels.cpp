// The Panels window as a part of the GUI host, and the runner's panel commands:
//   panel add GUID [HEX]     places a panel (configuration bytes in hex); prints its index
//   panel remove INDEX       destroys its window and lets go of it
//   panel config INDEX       its configuration through its writer, in hex
//   panel menu INDEX         its menu items: index, type, display name
//   panel run INDEX ITEM     executes item ITEM of that list
//   screenshot FILE panel INDEX
// The font service is offered unless the profile's entry host-panel-fonts holds the byte 0.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "orvex/app/profile.h"
#include "orvex/app/gui_commands.h"
#include "orvex/app/gui_panels.h"
#include "orvex/app/keyboard_navigation.h"
#include "orvex/app/main_window.h"
#include "orvex/app/panel_fonts.h"
#include "orvex/app/panels_window.h"
#include "orvex/core/host.h"

namespace orvex::app {

namespace {

// The entry holding the Panels window's saved state: the constructor restores from it and makes
// the window its save source, and the destructor removes that source.
constexpr const char* panels_entry = "host-panels";
// This is read only while the part is constructed: exactly one byte equal to 0 turns the font
// service off, while a missing entry, an empty one or any other content leaves it on.
constexpr const char* fonts_entry = "host-panel-fonts";

// There is one per session, found again by panels_of through dynamic_cast over session.parts;
// install_panels keeps a raw pointer to it in its lambdas, which is valid while the session owns
// the part.
class PanelsPart final : public GuiPart {
public:
    PanelsPart(GuiSession& session) : session_(session), profile_(*session.keeper) {
        if (font_service_wanted()) {
            // The font service is registered in the host's registry before the window is created
            // and its panels are restored.
            fonts = make_service<PanelFonts>();
            session.host.registry().add_instance(service_ptr_t<panel_font_manager>(fonts.get_ptr()));
        }
        PanelsWindow::Events events;
        events.report_error = session.report_error;
        window = std::make_unique<PanelsWindow>(events);
        std::string problem;
        // Trouble during restore comes back through problem, not as an exception; a non-empty
        // problem is printed to standard error and passed to profile_.damaged together with the
        // entry name.
        window->restore(profile_.load(panels_entry), problem);
        if (!problem.empty()) {
            std::fprintf(stderr, "the stored panels cannot be used (%s); no panels are placed\n", problem.c_str());
            std::fflush(stderr);
            profile_.damaged(panels_entry, problem);
        }
        // The source ignores its bool and answers the window's current save; it captures this, so
        // the destructor removes it before the window goes.
        profile_.add_source(panels_entry, [this](bool) -> std::optional<std::vector<uint8_t>> { return window->save(); });
    }
    ~PanelsPart() override {
        // The host saved the profile before the parts go; the panels' last state with it.
        profile_.remove_source(panels_entry);
        // The window is reset only after its source was removed, so a later profile save cannot
        // reach a destroyed window.
        window.reset();
    }

    std::unique_ptr<PanelsWindow> window;
    service_ptr_t<PanelFonts> fonts;

private:
    bool font_service_wanted() {
        std::optional<std::vector<uint8_t>> option = profile_.load(fonts_entry);
        // Stored bytes {0} give false; {1}, {0, 0} or no entry give true.
        return !(option && option->size() == 1 && (*option)[0] == 0);
    }

    GuiSession& session_;
    Profile& profile_;
};

PanelsPart& panels_of(GuiSession& session) {
    for (auto& part : session.parts)
        if (auto* p = dynamic_cast<PanelsPart*>(part.get())) return *p;
    // Reached when install_panels never ran; the runner gets an ordinary command error.
    throw CommandError("the Panels window is not installed");
}

size_t panel_index(PanelsWindow& panels, CommandWords& words) {
    const std::string text = words.take("panel index");
    const uint32_t index = parse_index(text, "panel index");
    // With 3 panels, "2" gives index 2 and "3" throws "no panel 3".
    if (index >= panels.count()) throw CommandError("no panel " + text);
    return index;
}

const char* type_name(uint32_t type) {
    switch (type) {
        case panel_menu_node::type_popup: return "popup";
        case panel_menu_node::type_separator: return "separator";
        // Any type other than popup or separator is printed as command.
        default: return "command";
    }
}

void panel_command(GuiSession& s, CommandWords& words) {
    PanelsWindow& panels = *panels_of(s).window;
    const std::string what = words.take("panel command");
    // Each branch reads all of its words and calls finish before it acts, so a command with extra
    // words fails before anything changes.
    if (what == "add") {
        const guid extension = parse_guid(words.take("panel GUID"));
        std::optional<std::vector<uint8_t>> config;
        if (!words.at_end()) config = parse_hex(words.take("configuration bytes"));
        words.finish();
        size_t index = 0;
        try {
            // Failures of add that are not CommandError are rethrown as CommandError with the same
            // text, so the runner reports them the same way as the rest.
            index = panels.add(extension, config ? &*config : nullptr);
        } catch (const CommandError&) {
            throw;
        } catch (const std::exception& e) {
            throw CommandError(e.what());
        }
        // The window is shown only after a successful add, and the printed index is the one add
        // answered.
        panels.show(std::nullopt);
        s.out(std::to_string(index));
    } else if (what == "remove") {
        const size_t index = panel_index(panels, words);
        words.finish();
        panels.remove(index);
    } else if (what == "config") {
        const size_t index = panel_index(panels, words);
        words.finish();
        s.out(hex(panels.config(index)));
    } else if (what == "menu") {
        const size_t index = panel_index(panels, words);
        words.finish();
        const auto items = panels.menu_items(index);
        for (size_t i = 0; i < items.size(); ++i)
            s.out(std::to_string(i) + " " + type_name(items[i].type) + " \"" + items[i].name + "\"");
    } else if (what == "run") {
        const size_t index = panel_index(panels, words);
        const std::string item_text = words.take("menu item");
        const uint32_t item = parse_index(item_text, "menu item");
        words.finish();
        // The items are fetched again here, so the item number is checked against the list as it
        // is now; with 4 items, "4" fails.
        const auto items = panels.menu_items(index);
        if (item >= items.size()) throw CommandError("no menu item " + item_text);
        // The item is executed directly, without showing any menu.
        items[item].node->execute();
    } else {
        throw CommandError("unknown panel command: " + what);
    }
}

}  // namespace

void install_panels(GuiSession& session) {
    auto part = std::make_unique<PanelsPart>(session);
    PanelsPart* panels = part.get();
    // The part goes into session.parts before the lambdas below capture its pointer; the object
    // itself stays where it is when the unique_ptr moves.
    session.parts.push_back(std::move(part));
    session.main.add_host_command({HostMenu::view, "&Panels", [panels] { panels->window->show(std::nullopt); }, {}});
    // Keyboard navigation is added only when session.keyboard is set; each call lists the panels
    // afresh, skips those whose window_of answers null, and gives every pane no focus hook and
    // priority 0.
    if (session.keyboard)
        session.keyboard->add_frame(panels->window->window(), [panels] {
            std::vector<KeyboardNavigation::Pane> panes;
            for (size_t i = 0; i < panels->window->count(); ++i)
                if (HWND panel = panels->window->window_of(i)) panes.push_back({panel, nullptr, 0});
            return panes;
        });
    // session is captured by reference and the part is looked up again on every call; a
    // placeholder panel with no window throws instead of answering null.
    session.add_window_target("panel", [&session](CommandWords& words) {
        PanelsWindow& window = *panels_of(session).window;
        const size_t index = panel_index(window, words);
        HWND panel = window.window_of(index);
        if (!panel) throw CommandError("panel " + std::to_string(index) + " is missing (a placeholder)");
        return panel;
    });
    session.font_listeners.push_back([panels] {
        // With the font service turned off in the profile, this listener does nothing.
        if (panels->fonts) panels->fonts->fonts_changed();
    });
}

void register_panel_commands(GuiCommands& commands) { commands.add("panel", panel_command); }

}  // namespace orvex::app
