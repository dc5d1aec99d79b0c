#pragma once
// Keyboard and focus in the host's own windows (the main window, the Panels window), which
// are frames of panes (UI elements, panels) rather than dialogs. Run by the message loop
// before any window sees a message:
//   - Tab and Shift+Tab move through the frame's tab stops in their order: controls with
//     WS_TABSTOP, found inside panes and WS_EX_CONTROLPARENT windows; a pane without a tab
//     stop of its own is one stop itself. A control that asks for Tab (WM_GETDLGCODE) keeps it.
//   - F6 and Ctrl+Tab move to the next pane, Shift+F6 and Ctrl+Shift+Tab to the one before,
//     giving it its default focus.
//   - Enter on a focused push button presses it.
//   - A mouse button pressed in a pane that does not hold the focus gives it the focus first.
//   - A frame that gets the focus (activated again, say) hands it to the control that had it
//     last, or else to the pane of the highest focus priority.
//   - In every window of the process but dialogs (which have IsDialogMessage or their own
//     loop), Shift+F10 and the Menu key send WM_CONTEXTMENU at no point (-1, -1) to the
//     window with the focus, which opens its own menu or leaves it to its parent. Their key
//     releases are swallowed, so that no second menu (or the menu bar) follows.
#include <windows.h>

#include <functional>
#include <vector>

namespace orvex::app {

class KeyboardNavigation {
public:
    struct Pane {
        HWND window = nullptr;
        // Gives the pane its default focus; without one, its first tab stop (or the pane) gets it.
        std::function<void()> focus;
        double priority = 0;  // the pane of the highest priority gets a frame's first focus
    };
    using Panes = std::function<std::vector<Pane>()>;

    KeyboardNavigation() = default;
    ~KeyboardNavigation();
    KeyboardNavigation(const KeyboardNavigation&) = delete;
    KeyboardNavigation& operator=(const KeyboardNavigation&) = delete;

    // `frame` is a top-level window; `panes` answers its panes in their order when asked.
    void add_frame(HWND frame, Panes panes);
    // For GuiLoop::add_pretranslate: true when the message was handled and must go no further.
    bool filter(const MSG& msg);

private:
    struct Frame {
        HWND window;
        Panes panes;
        HWND last_focus = nullptr;
    };
    static LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                            DWORD_PTR self);
    Frame* frame_of(HWND window);
    bool key(Frame& frame, const MSG& msg);
    void tab(Frame& frame, bool backwards);
    void next_pane(Frame& frame, bool backwards);
    void focus_pane(const Pane& pane);
    void first_focus(Frame& frame);
    void click(Frame& frame, HWND target);

    std::vector<Frame> frames_;
    UINT swallow_release_ = 0;  // the key whose release follows a menu the host opened
};

}  // namespace orvex::app
