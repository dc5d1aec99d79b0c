// Keyboard navigation in the host's frames (keyboard_navigation.h) joined to the GUI host,
// and the runner's keyboard commands:
//   key CHORD   a key pressed and released as the keyboard does it for the window with the
//               focus: its messages come through the message loop's queue, past the loop's
//               filters and dialog navigation, with the modifiers held in the thread's key
//               state. CHORD is a key (as for `element key`) after any of "shift+", "ctrl+",
//               "alt+", e.g. `key shift+tab`, `key ctrl+tab`, `key f6`, `key shift+f10`.
//   focus       the window with the focus: "CAPTION" CLASS "TEXT" of its top-level window,
//               its class and its text, then " element N" when it is in element N of the
//               layout; "none" when no window of the process has it.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>

#include "orvex/app/gui_commands.h"
#include "orvex/app/gui_loop.h"
#include "orvex/app/gui_session.h"
#include "orvex/app/keyboard_navigation.h"
#include "orvex/app/layout_host.h"
#include "orvex/app/main_window.h"
#include "orvex/app/win_text.h"
#include "orvex/app/window_binding.h"

namespace orvex::app {

namespace {

struct Chord {
    KeyPress key;
    bool shift = false;
    bool control = false;
};

Chord parse_chord(const std::string& text) {
    Chord chord;
    std::string rest = text;
    for (;;) {
        std::string lower;
        for (char c : rest) lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.rfind("shift+", 0) == 0 && lower.size() > 6) {
            chord.shift = true;
            rest.erase(0, 6);
        } else if (lower.rfind("ctrl+", 0) == 0 && lower.size() > 5) {
            chord.control = true;
            rest.erase(0, 5);
        } else {
            break;
        }
    }
    chord.key = parse_virtual_key(rest);
    return chord;
}

// The thread's key state while a chord is pressed; given back once its keys are handled, or
// from a timer when the key opened a modal loop (a menu, a dialog) that runs on meanwhile,
// so that the modifiers are not held in there.
class HeldKeys {
public:
    HeldKeys() { window_ = WindowBinding<HeldKeys>::create_message_window(L"OrvexHeldKeys", this); }
    ~HeldKeys() {
        release();
        DestroyWindow(window_);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    void hold(const Chord& chord) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        if (chord.shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
        if (chord.control) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        if (chord.key.alt) state[VK_MENU] = state[VK_LMENU] = 0x80;
        SetKeyboardState(state);
        held_ = true;
        SetTimer(window_, 1, USER_TIMER_MINIMUM, nullptr);
    }
    void release() {
        KillTimer(window_, 1);
        if (!held_) return;
        held_ = false;
        SetKeyboardState(saved_);
    }

private:
    friend struct WindowBinding<HeldKeys>;
    bool ready() const { return true; }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        if (message != WM_TIMER) return DefWindowProcW(window_, message, wparam, lparam);
        release();
        return 0;
    }
    void report_error(const std::string&) {}

    HWND window_ = nullptr;
    BYTE saved_[256]{};
    bool held_ = false;
};

class KeyboardPart final : public GuiPart {
public:
    // Shared with the loop's filter, which outlives the parts.
    std::shared_ptr<KeyboardNavigation> navigation = std::make_shared<KeyboardNavigation>();
    HeldKeys held;
};

KeyboardPart& keyboard_of(GuiSession& session) {
    for (auto& part : session.parts)
        if (auto* p = dynamic_cast<KeyboardPart*>(part.get())) return *p;
    throw CommandError("the host has no keyboard navigation");
}

void key_command(GuiSession& s, CommandWords& words) {
    const Chord chord = parse_chord(words.take("key"));
    words.finish();
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    if (!target) target = s.main.window();
    const UINT vk = chord.key.vk;
    // As the keyboard sends them: Alt chords and F10 are system keys; the context code says Alt is down.
    const bool system = chord.key.alt || (vk == VK_F10 && !chord.control);
    const LPARAM alt = chord.key.alt ? LPARAM(1) << 29 : 0;
    const LPARAM up = LPARAM(0xC0000001);
    HeldKeys& held = keyboard_of(s).held;
    held.hold(chord);
    if (chord.control) PostMessageW(target, WM_KEYDOWN, VK_CONTROL, 1);
    if (chord.shift) PostMessageW(target, WM_KEYDOWN, VK_SHIFT, 1);
    if (chord.key.alt) PostMessageW(target, WM_SYSKEYDOWN, VK_MENU, alt | 1);
    PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, alt | 1);
    PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, vk, alt | up);
    if (chord.key.alt) PostMessageW(target, WM_KEYUP, VK_MENU, up);
    if (chord.shift) PostMessageW(target, WM_KEYUP, VK_SHIFT, up);
    if (chord.control) PostMessageW(target, WM_KEYUP, VK_CONTROL, up);
    // The keys and the characters they make, through the loop; a menu or dialog they open
    // runs its loop in here, and the script goes on inside it.
    for (MSG msg; PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);) s.loop.deliver(msg);
    held.release();
}

void focus_command(GuiSession& s, CommandWords& words) {
    words.finish();
    HWND focus = GetFocus();
    if (!focus) return s.out("none");
    wchar_t name[128] = L"";
    GetClassNameW(focus, name, 128);
    std::string line = "\"" + window_text(GetAncestor(focus, GA_ROOT)) + "\" " + narrow(name) + " \"" +
                       window_text(focus) + "\"";
    for (size_t i = 0; i < s.layout.count(); ++i) {
        HWND element = s.layout.place(i).window;
        if (element == focus || IsChild(element, focus)) line += " element " + std::to_string(i);
    }
    s.out(line);
}

}  // namespace

void install_keyboard(GuiSession& session) {
    auto part = std::make_unique<KeyboardPart>();
    std::shared_ptr<KeyboardNavigation> navigation = part->navigation;
    LayoutHost& layout = session.layout;
    navigation->add_frame(session.main.window(), [&layout] {
        std::vector<KeyboardNavigation::Pane> panes;
        for (size_t i = 0; i < layout.count(); ++i) {
            LayoutHost::Place place = layout.place(i);
            KeyboardNavigation::Pane pane{place.window, nullptr, 0};
            if (service_ptr_t<ui_element_instance> instance = place.instance) {
                pane.focus = [instance] { instance->set_default_focus(); };
                pane.priority = instance->get_focus_priority();
            }
            panes.push_back(std::move(pane));
        }
        return panes;
    });
    session.loop.add_pretranslate([navigation](MSG& msg) { return navigation->filter(msg); });
    session.keyboard = navigation.get();
    session.parts.push_back(std::move(part));
}

void register_keyboard_commands(GuiCommands& commands) {
    commands.add("key", key_command);
    commands.add("focus", focus_command);
}

}  // namespace orvex::app
