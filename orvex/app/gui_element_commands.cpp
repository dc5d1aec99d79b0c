// Runner commands of the layout and its elements: layout, element, editing, fonts.
#include <windows.h>

#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <string_view>

#include "orvex/app/gui_commands.h"
#include "orvex/app/gui_loop.h"
#include "orvex/app/layout_host.h"
#include "orvex/app/main_window.h"
#include "orvex/app/message_watch.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

// Reads the next word as an element index and checks it against the layout's current count, so
// every caller gets an index it can pass to `place`; the error quotes the word as typed, so "7"
// with three elements gives "no element 7".
size_t element_index(GuiSession& s, CommandWords& words) {
    const std::string text = words.take("element index");
    const uint32_t index = parse_index(text, "element index");
    if (index >= s.layout.count()) throw CommandError("no element " + text);
    return index;
}

// A slot whose element could not be created has a window but no instance; commands that need the
// element's own interface stop here with an error instead of calling through a null pointer.
service_ptr_t<ui_element_instance> instance_at(GuiSession& s, size_t index) {
    LayoutHost::Place place = s.layout.place(index);
    if (!place.instance) throw CommandError("element " + std::to_string(index) + " is missing (a placeholder)");
    return place.instance;
}

// `print` is the only subcommand, and it must be the last word.
void layout_command(GuiSession& s, CommandWords& words) {
    const std::string what = words.take("layout command");
    if (what != "print") throw CommandError("unknown layout command: " + what);
    words.finish();
    // One line per slot: index, element GUID, quoted name, then the slot's client rectangle in the
    // main window's client coordinates.
    for (size_t i = 0; i < s.layout.count(); ++i) {
        LayoutHost::Place p = s.layout.place(i);
        RECT r;
        GetClientRect(p.window, &r);
        // The RECT is passed as its two corner POINTs. A 200 x 100 slot placed at (10, 20) in the
        // main window prints "10 20 210 120".
        MapWindowPoints(p.window, s.main.window(), reinterpret_cast<POINT*>(&r), 2);
        s.out(std::to_string(i) + " " + guid_to_string(p.element) + " \"" + p.name + "\" " + std::to_string(r.left) + " " +
              std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
    }
}

// The deepest visible window at `point` (client coordinates of `window`), and the point
// in its client coordinates.
HWND window_at(HWND window, POINT& point) {
    // `ChildWindowFromPointEx` returns the window itself when no visible, non-transparent child
    // covers the point, which ends the descent. At each step down, the point is remapped into the
    // child's client coordinates, so `point` always belongs to the current `window`.
    for (;;) {
        HWND child = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == window) return window;
        MapWindowPoints(window, child, &point, 1);
        window = child;
    }
}

// The mouse messages go past the message loop's filters first, as a person's clicks do.
void send_mouse(GuiLoop& loop, HWND element, const std::string& action, POINT at) {
    HWND target = window_at(element, at);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // A second press becomes a double-click message only for window classes that ask for them;
    // other targets get a plain second button-down.
    const bool doubles = GetClassLongPtrW(target, GCL_STYLE) & CS_DBLCLKS;
    auto send = [&](UINT message, WPARAM keys) {
        // The message is built by hand with a zero cursor point, because it never passes through
        // the queue.
        MSG msg{target, message, keys, where, GetTickCount(), {}};
        if (!loop.pretranslate(msg)) SendMessageW(target, message, keys, where);
    };
    // Every action starts with a move to the point, as a real pointer would arrive there before
    // pressing.
    send(WM_MOUSEMOVE, 0);
    if (action == "move") return;
    if (action == "left" || action == "left-double") {
        send(WM_LBUTTONDOWN, MK_LBUTTON);
        send(WM_LBUTTONUP, 0);
        if (action == "left") return;
        send(doubles ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON);
        send(WM_LBUTTONUP, 0);
    } else if (action == "middle" || action == "middle-double") {
        send(WM_MBUTTONDOWN, MK_MBUTTON);
        send(WM_MBUTTONUP, 0);
        if (action == "middle") return;
        send(doubles ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN, MK_MBUTTON);
        send(WM_MBUTTONUP, 0);
    } else if (action == "right") {
        send(WM_RBUTTONDOWN, MK_RBUTTON);
        send(WM_RBUTTONUP, 0);  // the default handling turns it into WM_CONTEXTMENU
    }
}

// Maps a lower-case key word to its virtual-key code; "enter"/"return" and "esc"/"escape" are
// aliases for the same code.
struct KeyName {
    const char* name;
    UINT vk;
};
constexpr KeyName key_names[] = {
    {"apps", VK_APPS},     {"enter", VK_RETURN}, {"return", VK_RETURN}, {"esc", VK_ESCAPE}, {"escape", VK_ESCAPE},
    {"tab", VK_TAB},       {"space", VK_SPACE},  {"left", VK_LEFT},     {"right", VK_RIGHT}, {"up", VK_UP},
    {"down", VK_DOWN},     {"home", VK_HOME},    {"end", VK_END},       {"delete", VK_DELETE}, {"f1", VK_F1},
    {"f2", VK_F2},         {"f6", VK_F6},        {"f10", VK_F10},       {"back", VK_BACK},    {"prior", VK_PRIOR},   {"next", VK_NEXT},
};

}  // namespace

// Parsing tries, in order: an "alt+" prefix, a decimal code, a table name, and finally a single
// letter or digit. A single digit is therefore read as a code, so "5" yields virtual key 5 and not
// the '5' key.
KeyPress parse_virtual_key(const std::string& text) {
    constexpr std::string_view alt_prefix = "alt+";
    std::string lower;
    for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
    KeyPress key;
    // The prefix is stripped only when something follows it, so a bare "alt+" falls through and is
    // rejected as not a key.
    if (lower.size() > alt_prefix.size() && lower.compare(0, alt_prefix.size(), alt_prefix) == 0) {
        key.alt = true;
        lower.erase(0, alt_prefix.size());
    }
    if (!lower.empty() && std::isdigit(static_cast<unsigned char>(lower[0]))) {
        uint32_t vk = parse_index(lower, "virtual key");
        // Only codes 1 through 254 are accepted; for example, "300" and "0" throw.
        if (vk == 0 || vk > 254) throw CommandError("not a valid virtual key: " + text);
        key.vk = vk;
        return key;
    }
    for (const KeyName& k : key_names)
        if (lower == k.name) {
            key.vk = k.vk;
            return key;
        }
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) {
        // Letter keys use the upper-case character as their code, so "alt+x" gives alt = true and
        // vk = 'X'.
        key.vk = UINT(std::toupper(static_cast<unsigned char>(lower[0])));
        return key;
    }
    throw CommandError("not a valid virtual key: " + text);
}

void press_key(HWND target, HWND dialog, KeyPress key) {
    // As the message loop would deliver it: through the dialog's navigation when there is one.
    // With Alt held the key comes as a system key (its character a WM_SYSCHAR, a mnemonic);
    // Alt's release after another key is a plain key-up, which opens no menu.
    const unsigned long menus = MessageWatch::context_menus();
    const LPARAM held = key.alt ? LPARAM(1) << 29 : 0;  // the context code: Alt is down
    // The characters a key makes are handled within the command too, so that a dialog a
    // mnemonic opens is up when the command returns, as after a click.
    auto handle = [&](MSG& msg) {
        if (dialog && IsDialogMessageW(dialog, &msg)) return;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    };
    auto deliver = [&](UINT message, UINT vk, LPARAM lparam) {
        MSG msg{target, message, vk, lparam, GetTickCount(), {}};
        handle(msg);
        // `TranslateMessage` posts the key's characters to the target; they are drained here, both
        // plain and system characters, until neither kind remains.
        for (MSG chr; PeekMessageW(&chr, target, WM_CHAR, WM_DEADCHAR, PM_REMOVE) ||
                      PeekMessageW(&chr, target, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE);)
            handle(chr);
    };
    if (key.alt) deliver(WM_SYSKEYDOWN, VK_MENU, held | 1);
    deliver(key.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key.vk, held | 1);
    // Standard key-up lParam: a repeat count of 1 with the previous-state and transition bits set.
    deliver(key.alt ? WM_SYSKEYUP : WM_KEYUP, key.vk, held | LPARAM(0xC0000001));
    // Alt's release is sent as a plain `WM_KEYUP` without the context bit, so no menu activation
    // follows.
    if (key.alt) deliver(WM_KEYUP, VK_MENU, LPARAM(0xC0000001));
    // The menu key's release asks for the context menu at no point (-1, -1).
    if (key.vk == VK_APPS && !key.alt && MessageWatch::context_menus() == menus && IsWindow(target))
        SendMessageW(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), MAKELPARAM(-1, -1));
}

namespace {

// `element` is the input of the search; `tooltip` and `text` stay empty unless a matching tool is
// found.
struct TipSearch {
    HWND element = nullptr;
    HWND tooltip = nullptr;
    std::wstring text;
};

// True for the element window itself and for any of its descendants.
bool belongs(HWND window, HWND element) { return window == element || IsChild(element, window); }

BOOL CALLBACK find_tip(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TipSearch*>(param);
    wchar_t name[64];
    // Windows of any other class are skipped, and the enumeration continues.
    if (!GetClassNameW(window, name, 64) || std::wstring(name) != TOOLTIPS_CLASSW) return TRUE;
    const int tools = int(SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < tools; ++i) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        if (!SendMessageW(window, TTM_ENUMTOOLSW, WPARAM(i), reinterpret_cast<LPARAM>(&tool))) continue;
        // A tool registered by window handle is identified through `uId`; otherwise, its owning
        // window is `hwnd`.
        HWND owner = (tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.uId) : tool.hwnd;
        if (!belongs(owner, search->element) && !belongs(tool.hwnd, search->element)) continue;
        wchar_t text[1024] = L"";
        tool.lpszText = text;
        // The wparam is the buffer size in characters, matching `text`.
        SendMessageW(window, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
        search->tooltip = window;
        search->text = text;
        // The first matching tool wins; returning FALSE stops `EnumThreadWindows`.
        return FALSE;
    }
    return TRUE;
}

// A person's mouse and keys cannot reach a window whose top-level window a modal dialog has
// disabled: one line says so and the command does nothing.
bool refused(GuiSession& s, HWND element) {
    // Only the top-level window's state is checked, because a modal dialog disables its owner as a
    // whole.
    HWND top = GetAncestor(element, GA_ROOT);
    if (IsWindowEnabled(top)) return false;
    s.out("\"" + window_text(top) + "\" is disabled");
    return true;
}

void element_command(GuiSession& s, CommandWords& words) {
    const std::string what = words.take("element command");
    if (what == "add") {
        const guid element = parse_guid(words.take("element GUID"));
        std::optional<std::vector<uint8_t>> config;
        // The configuration word is optional; without it, `add` receives a null pointer instead of
        // an empty byte vector.
        if (!words.at_end()) config = parse_hex(words.take("configuration"));
        words.finish();
        if (!find_element(element)) throw CommandError("no element " + guid_to_string(element));
        // Prints the index of the new slot.
        s.out(std::to_string(s.layout.add(element, config ? &*config : nullptr)));
    } else if (what == "remove") {
        const size_t index = element_index(s, words);
        words.finish();
        s.layout.remove(index);
    } else if (what == "config") {
        const size_t index = element_index(s, words);
        words.finish();
        service_ptr_t<ui_element_config> config = instance_at(s, index)->get_configuration();
        s.out(hex(config_bytes(config.get_ptr())));
    } else if (what == "size") {
        const size_t index = element_index(s, words);
        const uint32_t w = parse_index(words.take("width"), "width"), h = parse_index(words.take("height"), "height");
        words.finish();
        // Each dimension must be between 1 and 16384.
        if (w == 0 || h == 0 || w > 16384 || h > 16384) throw CommandError("not a valid size: " + std::to_string(w) + " " + std::to_string(h));
        s.main.fit_layout(s.layout.size_for_client(index, int(w), int(h)));
        // The main window cannot grow past what the screen allows: say so rather than go on
        // with another size.
        RECT got;
        // The element's actual client size after resizing decides whether the request succeeded.
        GetClientRect(s.layout.place(index).window, &got);
        if (got.right != LONG(w) || got.bottom != LONG(h))
            throw CommandError("element " + std::to_string(index) + " cannot be " + std::to_string(w) + " x " +
                               std::to_string(h) + " on this screen: it is " + std::to_string(got.right) + " x " +
                               std::to_string(got.bottom));
    } else if (what == "mouse") {
        const size_t index = element_index(s, words);
        const std::string action = words.take("mouse action");
        // The action is validated before the coordinates are parsed, so an unknown action is
        // reported first.
        if (action != "move" && action != "left" && action != "left-double" && action != "middle" &&
            action != "middle-double" && action != "right")
            throw CommandError("unknown mouse action: " + action);
        POINT at;
        at.x = LONG(parse_index(words.take("x"), "x"));
        at.y = LONG(parse_index(words.take("y"), "y"));
        words.finish();
        HWND element = s.layout.place(index).window;
        if (!refused(s, element)) send_mouse(s.loop, element, action, at);
    } else if (what == "key") {
        const size_t index = element_index(s, words);
        const KeyPress key = parse_virtual_key(words.take("virtual key"));
        words.finish();
        HWND element = s.layout.place(index).window;
        if (refused(s, element)) return;
        HWND focus = GetFocus();
        // The key goes to the focused window when it lies inside the element, and otherwise to the
        // element window. No dialog is given, so no dialog navigation applies.
        press_key(focus && belongs(focus, element) ? focus : element, nullptr, key);
    } else if (what == "tooltip") {
        const size_t index = element_index(s, words);
        words.finish();
        TipSearch search;
        search.element = s.layout.place(index).window;
        // Only tooltips on this thread are searched, and the match is by owner, so the tooltip
        // window need not be a child of the element.
        EnumThreadWindows(GetCurrentThreadId(), find_tip, reinterpret_cast<LPARAM>(&search));
        if (!search.tooltip) throw CommandError("element " + std::to_string(index) + " has no tooltip");
        std::string text;
        // Carriage returns are dropped and line feeds become a literal "\n", keeping a multi-line
        // tip on one output line.
        for (char c : narrow(search.text)) {
            if (c == '\r') continue;
            if (c == '\n') text += "\\n";
            else text += c;
        }
        s.out(std::string(MessageWatch::tooltip_active(search.tooltip) ? "active" : "inactive") + " " + text);
    } else if (what == "bump") {
        const guid element = parse_guid(words.take("element GUID"));
        words.finish();
        service_ptr_t<ui_element> service = find_element(element);
        if (!service) throw CommandError("no element " + guid_to_string(element));
        // Only elements exposing the v2 interface can be bumped; the output is its boolean result.
        auto v2 = service.query<ui_element_v2>();
        if (!v2) throw CommandError("element " + guid_to_string(element) + " cannot be bumped");
        s.out(v2->bump() ? "true" : "false");
    } else {
        throw CommandError("unknown element command: " + what);
    }
}

void editing_command(GuiSession& s, CommandWords& words) {
    const std::string what = words.take("on or off");
    // Extra words are rejected before the value is checked.
    words.finish();
    if (what != "on" && what != "off") throw CommandError("editing is on or off, not " + what);
    s.layout.set_editing(what == "on");
}

void fonts_command(GuiSession& s, CommandWords& words) {
    const std::string what = words.take("fonts command");
    words.finish();
    if (what != "changed") throw CommandError("unknown fonts command: " + what);
    // Every registered font listener is called in registration order.
    for (auto& listener : s.font_listeners) listener();
}

}  // namespace

// Registers the four top-level words that dispatch to the handlers above.
void register_element_commands(GuiCommands& commands) {
    commands.add("layout", layout_command);
    commands.add("element", element_command);
    commands.add("editing", editing_command);
    commands.add("fonts", fonts_command);
}

}  // namespace orvex::app
