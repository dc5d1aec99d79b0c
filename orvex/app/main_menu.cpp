/*
 * Builds a tree of menus from the registered mainmenu_group and mainmenu_commands services, prints
 * it, looks commands up in it and runs them. collect() reads every group and every command item
 * once into flat lists. children_of() then gathers, for one parent GUID, the groups and commands
 * filed under it, recursing into groups, and orders them by priority and then by registration.
 * build() roots this under the host's five menus and any other null-parent entries. find() returns
 * a reference into top_, so it stays valid only while that MainMenu lives unchanged.
 */
#include "orvex/app/main_menu.h"

#include <algorithm>
#include <stdexcept>

#include "host/core_api.h"

namespace orvex::app {

namespace {

struct HostMenu {
    const char* text;
    guid id;
};

// The order here is the order of the host's top-level menus in top_.
constexpr HostMenu host_menus[] = {
    {"File", mainmenu_groups::file},         {"Edit", mainmenu_groups::edit},
    {"Library", mainmenu_groups::library},   {"Playback", mainmenu_groups::playback},
    {"Help", mainmenu_groups::help},
};

// Deeper than any real menu; stops a group registered under its own GUID from recursing.
constexpr int max_depth = 16;

// `popup` and `text` are set only when the service answers mainmenu_group_popup; otherwise the
// group is shown as an untitled section.
struct Group {
    guid id, parent;
    uint32_t priority = 0;
    bool popup = false;
    std::string text;
};

// One entry waiting for its place among its siblings.
struct Placed {
    uint32_t priority;
    // Tie-break for equal priority. Groups use their index in `groups`; commands use groups.size()
    // + commands.size() at the time they are pushed. With 3 groups, the first command gets 3 and
    // the next 4, so commands follow groups and keep their enumeration order.
    size_t sequence;
    MenuItem item;
};

struct Sources {
    std::vector<Group> groups;
    // Parallel to `commands`: parents[i] is the parent GUID of commands[i].
    std::vector<Placed> commands;  // with `item` complete, keyed by parent in `parents`
    std::vector<guid> parents;
};

// Converts a dynamic command's node tree. Group nodes become popups with converted children,
// separators stay separators, and any other node becomes a command that carries the owning service
// and the command's index, with dynamic set. Every node of one dynamic command therefore shares
// one index and differs only by its node GUID.
MenuItem from_node(const service_ptr_t<mainmenu_node>& node, const service_ptr_t<mainmenu_commands>& commands,
                   uint32_t index, int depth) {
    MenuItem item;
    string8 text;
    node->get_display(text, item.flags);
    item.text = text.str();
    switch (node->get_type()) {
        case mainmenu_node::type_separator:
            item.kind = MenuItem::Kind::separator;
            break;
        case mainmenu_node::type_group:
            item.kind = MenuItem::Kind::popup;
            // Past max_depth the popup is kept but left without children.
            if (depth < max_depth)
                for (size_t i = 0, n = node->get_children_count(); i < n; ++i)
                    if (auto child = node->get_child(i); child.is_valid())
                        item.children.push_back(from_node(child, commands, index, depth + 1));
            break;
        default:
            item.kind = MenuItem::Kind::command;
            item.id = node->get_guid();
            item.commands = commands;
            item.index = index;
            item.dynamic = true;
            break;
    }
    return item;
}

// What a hidden item holds is hidden with it.
void hide(MenuItem& item) {
    item.hidden = true;
    for (MenuItem& child : item.children) hide(child);
}

// The bool from get_display decides visibility. A hidden item is still built and marked hidden, so
// listings can show it. For a dynamic command, the text and flags from get_display are not used;
// the node's own are used instead. If instantiation yields no node, the command becomes a
// separator.
MenuItem command_item(const service_ptr_t<mainmenu_commands>& commands,
                      const service_ptr_t<mainmenu_commands_v2>& v2, uint32_t index) {
    string8 text;
    uint32_t flags = 0;
    bool shown = commands->get_display(index, text, flags);
    MenuItem item;
    if (v2.is_valid() && v2->is_command_dynamic(index)) {
        service_ptr_t<mainmenu_node> node = v2->dynamic_instantiate(index);
        if (node.is_valid()) item = from_node(node, commands, index, 0);
        else item.kind = MenuItem::Kind::separator;
    } else {
        item.kind = MenuItem::Kind::command;
        item.text = text.str();
        item.flags = flags;
        item.id = commands->get_command(index);
        item.commands = commands;
        item.index = index;
    }
    if (!shown) hide(item);
    return item;
}

// Each service is asked for its data once per build, and each commands service for its count once.
Sources collect() {
    Sources s;
    service_enum_t<mainmenu_group> groups;
    for (service_ptr_t<mainmenu_group> g; groups.next(g);) {
        Group group{g->get_guid(), g->get_parent(), g->get_sort_priority(), false, {}};
        if (auto popup = g.query<mainmenu_group_popup>(); popup.is_valid()) {
            string8 text;
            popup->get_display_string(text);
            group.popup = true;
            group.text = text.str();
        }
        s.groups.push_back(std::move(group));
    }
    service_enum_t<mainmenu_commands> all;
    for (service_ptr_t<mainmenu_commands> c; all.next(c);) {
        auto v2 = c.query<mainmenu_commands_v2>();
        const guid parent = c->get_parent();
        const uint32_t priority = c->get_sort_priority();
        for (uint32_t i = 0, n = c->get_command_count(); i < n; ++i) {
            s.commands.push_back({priority, s.groups.size() + s.commands.size(), command_item(c, v2, i)});
            s.parents.push_back(parent);
        }
    }
    return s;
}

// Groups are followed only below max_depth, while commands are attached at any depth. Commands are
// copied rather than moved, because the same parent GUID can be visited more than once, for
// example when a null-parent group carries a host menu's GUID.
std::vector<MenuItem> children_of(const guid& parent, Sources& s, int depth) {
    std::vector<Placed> placed;
    if (depth < max_depth) {
        for (size_t i = 0; i < s.groups.size(); ++i) {
            const Group& g = s.groups[i];
            if (g.parent != parent) continue;
            MenuItem item;
            // An untitled group becomes a section, which listings and paths see through.
            item.kind = g.popup ? MenuItem::Kind::popup : MenuItem::Kind::section;
            item.text = g.text;
            item.id = g.id;
            item.children = children_of(g.id, s, depth + 1);
            placed.push_back({g.priority, i, std::move(item)});
        }
    }
    for (size_t i = 0; i < s.commands.size(); ++i)
        if (s.parents[i] == parent) placed.push_back(s.commands[i]);
    // Lower priority comes first; for equal priority, the lower sequence. Priorities 1, 0, 0 with
    // sequences 0, 4, 2 come out in the order (0,2), (0,4), (1,0).
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.sequence < b.sequence;
    });
    std::vector<MenuItem> out;
    for (Placed& p : placed) out.push_back(std::move(p.item));
    return out;
}

// Indents two spaces per depth. Separators get no state marks, and [hidden] always comes last.
void list(const std::vector<MenuItem>& items, int depth, std::string& out) {
    for (const MenuItem& item : items) {
        out.append(size_t(2 * depth), ' ');
        switch (item.kind) {
            case MenuItem::Kind::menu: out += item.text; break;
            case MenuItem::Kind::popup: out += item.text + "/"; break;
            case MenuItem::Kind::section: out += "[section]"; break;
            case MenuItem::Kind::separator: out += "----"; break;
            case MenuItem::Kind::command: out += item.text + " " + guid_to_string(item.id); break;
        }
        if (item.kind != MenuItem::Kind::separator) {
            if (item.flags & mainmenu_commands::flag_disabled) out += " [greyed]";
            if (item.flags & mainmenu_commands::flag_checked) out += " [checked]";
            if (item.flags & mainmenu_commands::flag_radiochecked) out += " [radio]";
        }
        if (item.hidden) out += " [hidden]";
        out += "\n";
        list(item.children, depth + 1, out);
    }
}

// Splits on every '/' and keeps empty parts: "a//b" gives "a", "", "b", and "" gives one empty
// part. A display text that itself contains '/' can never be matched.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        size_t slash = path.find('/', start);
        // Passing npos as the count takes the rest of the string.
        parts.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

// Every command reached from `items` by the parts from `at` on; sections are transparent.
void match(const std::vector<MenuItem>& items, const std::vector<std::string_view>& parts, size_t at,
           std::vector<const MenuItem*>& out) {
    // Sections do not use up a part. Only the last part may name a command; earlier parts must
    // name a menu or a popup, so a command matched early is ignored.
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::section) {
            match(item.children, parts, at, out);
        } else if (item.text == parts[at]) {
            if (at + 1 == parts.size()) {
                if (item.kind == MenuItem::Kind::command) out.push_back(&item);
            } else if (item.kind == MenuItem::Kind::menu || item.kind == MenuItem::Kind::popup) {
                match(item.children, parts, at + 1, out);
            }
        }
    }
}

// Searches every depth, hidden items included. Every command with the GUID is collected, so find
// can tell when a GUID is ambiguous.
void match_guid(const std::vector<MenuItem>& items, const guid& id, std::vector<const MenuItem*>& out) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::command && item.id == id) out.push_back(&item);
        match_guid(item.children, id, out);
    }
}

}  // namespace

MainMenu MainMenu::build() {
    Sources sources = collect();
    MainMenu menu;
    for (const HostMenu& h : host_menus) {
        MenuItem item;
        item.kind = MenuItem::Kind::menu;
        item.text = h.text;
        item.id = h.id;
        // Depth starts at 1, so the top level counts against max_depth.
        item.children = children_of(h.id, sources, 1);
        menu.top_.push_back(std::move(item));
    }
    // Components may add top-level menus of their own; the host's stay as the host made them.
    for (MenuItem& item : children_of(null_guid, sources, 1)) {
        // A null-parent group carrying a host menu's GUID is skipped, so that menu does not appear
        // twice.
        bool host_menu = std::any_of(std::begin(host_menus), std::end(host_menus),
                                     [&](const HostMenu& h) { return h.id == item.id; });
        if (host_menu) continue;
        // A popup at the top is turned into a menu, so it lists like the host's menus, without the
        // trailing '/'.
        if (item.kind == MenuItem::Kind::popup) item.kind = MenuItem::Kind::menu;
        menu.top_.push_back(std::move(item));
    }
    return menu;
}

std::string MainMenu::listing() const {
    std::string out;
    list(top_, 0, out);
    return out;
}

// A text path is first matched from the top-level menus. Only if nothing matches there is each
// top-level menu's children tried as a root, so "Kestrova/All pools" finds the command under
// Library. A match found under two menus in this second pass is ambiguous.
const MenuItem& MainMenu::find(std::string_view path) const {
    std::vector<const MenuItem*> found;
    if (!path.empty() && path.front() == '{') {
        std::optional<guid> id = guid_from_string(std::string(path).c_str());
        if (!id) throw std::runtime_error("not a GUID: " + std::string(path));
        // The null GUID matches nothing, so it ends in "no menu command".
        if (*id != null_guid) match_guid(top_, *id, found);
    } else {
        std::vector<std::string_view> parts = split_path(path);
        match(top_, parts, 0, found);
        if (found.empty())
            for (const MenuItem& menu : top_) match(menu.children, parts, 0, found);
    }
    if (found.empty()) throw std::runtime_error("no menu command: " + std::string(path));
    if (found.size() > 1) throw std::runtime_error("ambiguous menu command: " + std::string(path));
    return *found.front();
}

MainMenu::RunResult MainMenu::run(const MenuItem& command) {
    // Hidden is checked before greyed, so a hidden, greyed item reports hidden.
    if (command.hidden) return RunResult::hidden;
    if (command.flags & mainmenu_commands::flag_disabled) return RunResult::disabled;
    if (command.dynamic) {
        auto v2 = command.commands.query<mainmenu_commands_v2>();
        // Dynamic items run by command index together with their node GUID.
        if (v2.is_valid()) v2->dynamic_execute(command.index, command.id, nullptr);
    } else {
        command.commands->execute(command.index, nullptr);
    }
    return RunResult::ran;
}

}  // namespace orvex::app
