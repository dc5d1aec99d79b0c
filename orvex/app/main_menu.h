#pragma once
// The main-menu tree, built afresh from the registered services each time it is asked for:
// top-level menus (the host's File, Edit, Library, Playback and Help, then any group a
// component registers with the null parent), mainmenu_group services (popups when they
// answer mainmenu_group_popup, otherwise sections shown inline) and mainmenu_commands
// services, whose dynamic items (mainmenu_commands_v2) become their node trees.
// Children are ordered by sort priority, then by registration (groups before commands;
// the items of one commands service in index order).
//
// The tree holds references to the command services; build it, use it, drop it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/mainmenu.h"

namespace orvex::app {

struct MenuItem {
    enum class Kind { menu, popup, section, command, separator };
    Kind kind = Kind::command;
    std::string text;
    guid id;  // the group's GUID, or the command's (a dynamic command: its node's)
    uint32_t flags = 0;
    bool hidden = false;
    std::vector<MenuItem> children;

    // How a command runs: execute(index), or dynamic_execute(index, id) when dynamic.
    service_ptr_t<mainmenu_commands> commands;
    uint32_t index = 0;
    bool dynamic = false;
};

class MainMenu {
public:
    // From the services of the current core interface (orvex::get_core()).
    static MainMenu build();

    const std::vector<MenuItem>& top() const { return top_; }

    // One line per item, indented two spaces per level:
    //   Library                         a top-level menu
    //     Kestrova/                     a popup
    //     [section]                     a group without a display name; its items follow
    //       All pools {GUID} [greyed]   a command: display text, GUID, states
    //       ----                        a separator
    // States, in this order when present: [greyed] [checked] [radio] [hidden].
    std::string listing() const;

    // The command at a path of display texts joined by '/' from a top-level menu
    // ("Library/Kestrova/All pools"), at such a path without the top-level menu when only
    // one command matches ("Kestrova/All pools"), or with a braced command GUID. Sections
    // are not part of paths. Throws std::runtime_error (no such command, ambiguous).
    const MenuItem& find(std::string_view path_or_guid) const;

    enum class RunResult { ran, disabled, hidden };
    // A hidden or greyed command is not run: the user could not have chosen it.
    static RunResult run(const MenuItem& command);

private:
    std::vector<MenuItem> top_;
};

}  // namespace orvex::app
