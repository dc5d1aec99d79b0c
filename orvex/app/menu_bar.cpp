/*
 * Renders the main-menu tree into a Win32 menu bar. The constructor builds the tree once, only to
 * create the top-level popups: File and Edit get fixed labels, and a View menu holding only host
 * commands is inserted after Edit. Each popup's contents are rebuilt from a fresh
 * MainMenu::build() whenever it opens, so the item pointers in commands_ point into built_ and
 * hold only until the next top-level popup opens. Host commands get IDs from first_host_id and
 * service commands IDs from first_command_id, by index; on_command maps an ID back by the same
 * arithmetic.
 */
#include "orvex/app/menu_bar.h"

#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

constexpr UINT first_host_id = 100;
constexpr UINT first_command_id = 1000;

void clear(HMENU menu) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
}

bool last_is_separator(HMENU menu) {
    int n = GetMenuItemCount(menu);
    // An empty menu counts as ending in a separator, so a section at the very top does not open
    // with one.
    if (n <= 0) return true;  // nothing to set apart yet
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu, UINT(n - 1), TRUE, &info);
    return info.fType & MFT_SEPARATOR;
}

void separator(HMENU menu) {
    // Appends only when the last item is not already a separator, so adjacent sections share one
    // separator.
    if (!last_is_separator(menu)) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

void trim_trailing_separator(HMENU menu) {
    int n = GetMenuItemCount(menu);
    if (n > 0 && last_is_separator(menu)) DeleteMenu(menu, UINT(n - 1), MF_BYPOSITION);
}

}  // namespace

MenuBar::MenuBar() : bar_(CreateMenu()) {
    MainMenu menu = MainMenu::build();
    // Menus other than the host's pass has_host false; their HostMenu value is then never used.
    auto add_top = [this](const std::string& text, const guid& id, HostMenu host, bool has_host) {
        HMENU popup = CreatePopupMenu();
        AppendMenuW(bar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), widen(text).c_str());
        tops_.push_back({popup, id, host, has_host});
    };
    for (const MenuItem& top : menu.top()) {
        if (top.id == mainmenu_groups::file) add_top("&File", top.id, HostMenu::file, true);
        else if (top.id == mainmenu_groups::edit) {
            add_top("&Edit", top.id, HostMenu::edit, true);
            add_top("&View", null_guid, HostMenu::view, true);
        } else {
            add_top(top.text, top.id, HostMenu::file, false);
        }
    }
}

MenuBar::~MenuBar() { DestroyMenu(bar_); }

// Only the bar's own popups are recognised, so submenus opening pass through. commands_ is emptied
// before built_ is replaced, so no stale pointer survives into the new tree.
void MenuBar::on_init_popup(HMENU popup) {
    for (const Top& top : tops_) {
        if (top.popup != popup) continue;
        clear(popup);
        commands_.clear();
        built_ = MainMenu::build();
        if (top.id != null_guid)
            for (const MenuItem& item : built_.top())
                if (item.id == top.id) fill(popup, item.children);
        if (top.has_host) append_host(popup, top.host);
        trim_trailing_separator(popup);
        return;
    }
}

void MenuBar::fill(HMENU popup, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) append(popup, item);
}

void MenuBar::append(HMENU popup, const MenuItem& item) {
    // Hidden items are left out, along with everything below them.
    if (item.hidden) return;
    const std::wstring text = widen(item.text);
    const bool greyed = item.flags & mainmenu_commands::flag_disabled;
    switch (item.kind) {
        case MenuItem::Kind::separator:
            separator(popup);
            break;
        case MenuItem::Kind::section:
            separator(popup);
            fill(popup, item.children);
            separator(popup);
            break;
        case MenuItem::Kind::menu:
        case MenuItem::Kind::popup: {
            HMENU sub = CreatePopupMenu();
            fill(sub, item.children);
            trim_trailing_separator(sub);
            AppendMenuW(popup, MF_POPUP | MF_STRING | (greyed ? MF_GRAYED : 0), reinterpret_cast<UINT_PTR>(sub),
                        text.c_str());
            break;
        }
        case MenuItem::Kind::command: {
            // The ID is the item's position in commands_ plus first_command_id, which is how
            // on_command finds it again.
            UINT id = first_command_id + UINT(commands_.size());
            commands_.push_back(&item);
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
            info.wID = id;
            info.fType = MFT_STRING | ((item.flags & mainmenu_commands::flag_radiochecked) ? MFT_RADIOCHECK : 0);
            info.fState = (greyed ? MFS_GRAYED : 0) |
                          ((item.flags & (mainmenu_commands::flag_checked | mainmenu_commands::flag_radiochecked))
                               ? MFS_CHECKED
                               : 0);
            // dwTypeData takes a non-const pointer, so a local copy is passed.
            std::wstring copy = text;
            info.dwTypeData = copy.data();
            InsertMenuItemW(popup, UINT(GetMenuItemCount(popup)), TRUE, &info);
            break;
        }
    }
}

// A separator goes in only before the first matching host command, so a menu without host commands
// gets none. `checked` is optional.
void MenuBar::append_host(HMENU popup, HostMenu which) {
    bool first = true;
    for (size_t i = 0; i < host_.size(); ++i) {
        const HostCommand& c = host_[i];
        if (c.menu != which) continue;
        if (first) separator(popup);
        first = false;
        UINT flags = MF_STRING | (c.checked && c.checked() ? MF_CHECKED : 0);
        AppendMenuW(popup, flags, first_host_id + UINT(i), widen(c.text).c_str());
    }
}

bool MenuBar::on_command(UINT id) {
    // Host IDs are checked first; each range holds only as many IDs as there are entries.
    if (id >= first_host_id && id < first_host_id + host_.size()) {
        host_[id - first_host_id].run();
        return true;
    }
    if (id >= first_command_id && id < first_command_id + commands_.size()) {
        MainMenu::run(*commands_[id - first_command_id]);
        return true;
    }
    return false;
}

}  // namespace orvex::app
