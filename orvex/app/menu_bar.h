#pragma once
// The main window's menu bar: the main-menu tree (main_menu.h) as `menu list` shows it,
// built afresh each time a top-level menu opens, so states and dynamic items are current;
// plus the host's own items: a View menu and items the host's parts add to File, Edit and
// View. Hidden items are left out; greyed, checked and radio states, popups, separators and
// sections (set apart by separators) show as they are.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "orvex/app/main_menu.h"

namespace orvex::app {

enum class HostMenu { file, edit, view };

struct HostCommand {
    HostMenu menu;
    std::string text;
    std::function<void()> run;
    std::function<bool()> checked;  // may be empty
};

class MenuBar {
public:
    MenuBar();
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    HMENU handle() const { return bar_; }
    // Host items come after the menu's own, in the order added (View has only host items).
    void add_host_command(HostCommand command) { host_.push_back(std::move(command)); }

    // WM_INITMENUPOPUP: refills the menu when it is one of the bar's.
    void on_init_popup(HMENU popup);
    // WM_COMMAND from the menu: true when the identifier was one of the bar's. A command's
    // error passes to the caller.
    bool on_command(UINT id);

private:
    struct Top {
        HMENU popup;
        guid id;      // the main-menu group; null for View
        HostMenu host;
        bool has_host;
    };
    void fill(HMENU popup, const std::vector<MenuItem>& items);
    void append(HMENU popup, const MenuItem& item);
    void append_host(HMENU popup, HostMenu which);

    HMENU bar_;
    std::vector<Top> tops_;
    std::vector<HostCommand> host_;
    MainMenu built_;
    std::vector<const MenuItem*> commands_;  // identifier first_command_id + i
};

}  // namespace orvex::app
