#pragma once
// What the host's thread tells its windows, seen through a thread hook, for the runner:
//   - tooltip controls keep their active state (TTM_ACTIVATE) to themselves;
//   - whether a key press already brought a WM_CONTEXTMENU (the menu key's release does
//     where the system provides it; elsewhere the runner sends it as the system would).
// A thread hook carries no context, hence one watch per process, installed for a GUI run.
#include <windows.h>

#include <map>

namespace orvex::app {

class MessageWatch {
public:
    MessageWatch();
    ~MessageWatch();
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;

    // Tooltips start active.
    static bool tooltip_active(HWND tooltip);
    // WM_CONTEXTMENU messages sent so far.
    static unsigned long context_menus();

private:
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam);
    static MessageWatch* current_;
    HHOOK hook_ = nullptr;
    std::map<HWND, bool> active_;
    unsigned long context_menus_ = 0;
};

}  // namespace orvex::app
