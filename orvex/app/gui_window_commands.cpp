// Runner commands about windows as a whole: window, wait, status, dialogs, screenshot, popup.
#include <windows.h>

#include <chrono>

#include "orvex/app/gui_commands.h"
#include "orvex/app/gui_loop.h"
#include "orvex/app/layout_host.h"
#include "orvex/app/main_window.h"
#include "orvex/app/popup_answer.h"
#include "orvex/app/screenshot.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

int parse_pixels(const std::string& text, const char* what) {
    uint32_t v = parse_index(text, what);
    // 1 to 16384 pixels are accepted: "800" gives 800, while "0" and "20000" throw.
    if (v == 0 || v > 16384) throw CommandError(std::string("not a valid ") + what + ": " + text);
    return int(v);
}

void window_command(GuiSession& s, CommandWords& words) {
    const std::string what = words.take("window command");
    if (what == "show") {
        std::optional<SIZE> size;
        // A size needs both numbers: "window show 800" fails when the height is taken; with no
        // numbers main.show gets no size.
        if (!words.at_end()) {
            const int w = parse_pixels(words.take("width"), "width");
            const int h = parse_pixels(words.take("height"), "height");
            size = SIZE{w, h};
        }
        words.finish();
        s.main.show(size);
    } else if (what == "minimize") {
        words.finish();
        ShowWindow(s.main.window(), SW_MINIMIZE);
    } else {
        throw CommandError("unknown window command: " + what);
    }
}

void wait_command(GuiSession& s, CommandWords& words) {
    std::string first = words.take("milliseconds");
    if (first == "until") {
        // A schedule in real time since the session started: a script whose steps take
        // longer than planned catches up instead of drifting.
        const uint32_t at = parse_index(words.take("milliseconds"), "number of milliseconds");
        words.finish();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.started);
        if (elapsed.count() < at) s.loop.wait(uint32_t(at - elapsed.count()));
        return;
    }
    const uint32_t ms = parse_index(first, "number of milliseconds");
    words.finish();
    s.loop.wait(ms);
}

void status_command(GuiSession& s, CommandWords& words) {
    words.finish();
    s.out(s.main.status_text());
}

BOOL CALLBACK list_window(HWND window, LPARAM param) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Only visible top-level windows of this process are listed; each line shows the caption, the
    // class and the client width and height.
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    wchar_t name[256] = L"";
    // The class name is cut off at 255 characters.
    GetClassNameW(window, name, 256);
    RECT c;
    GetClientRect(window, &c);
    auto* out = reinterpret_cast<std::vector<std::string>*>(param);
    out->push_back("\"" + window_text(window) + "\" " + narrow(name) + " " + std::to_string(c.right) + " " +
                   std::to_string(c.bottom));
    return TRUE;
}

void dialogs_command(GuiSession& s, CommandWords& words) {
    words.finish();
    std::vector<std::string> lines;
    EnumWindows(list_window, reinterpret_cast<LPARAM>(&lines));
    for (const std::string& line : lines) s.out(line);
}

void screenshot_command(GuiSession& s, CommandWords& words) {
    const std::string file = words.take("file name");
    // With no target word the name is "main", which is looked up among the registered targets like
    // any other name.
    std::string target = words.at_end() ? "main" : words.take("window");
    HWND window = nullptr;
    // "dialog" finds a window by caption and "element" uses a layout index; any other name goes to
    // a registered resolver, which reads its own words before finish checks that nothing is left.
    if (target == "dialog") {
        window = find_top_level_window(words.take("caption"));
    } else if (target == "element") {
        const uint32_t index = parse_index(words.take("element index"), "element index");
        if (index >= s.layout.count()) throw CommandError("no element " + std::to_string(index));
        window = s.layout.place(index).window;
    } else if (auto found = s.window_targets.find(target); found != s.window_targets.end()) {
        window = found->second(words);
    } else {
        throw CommandError("unknown screenshot target: " + target);
    }
    words.finish();
    // Errors from saving the image become CommandError with a "screenshot:" prefix, so they end
    // the run like other failed commands.
    try {
        save_client_png(window, file);
    } catch (const std::runtime_error& e) {
        throw CommandError(std::string("screenshot: ") + e.what());
    }
}

void popup_command(GuiSession& s, CommandWords& words) {
    const std::string what = words.take("popup command");
    if (what != "answer") throw CommandError("unknown popup command: " + what);
    // The rest of the line is the answer, so item texts may contain spaces; the flag is true only
    // for the exact text "cancel".
    const std::string text = words.rest("item text or cancel");
    s.popup.arm(text, text == "cancel");
}

}  // namespace

// Command names map to their handlers here; each name is what a script line starts with.
void register_window_commands(GuiCommands& commands) {
    commands.add("window", window_command);
    commands.add("wait", wait_command);
    commands.add("status", status_command, true);
    commands.add("dialogs", dialogs_command);
    commands.add("screenshot", screenshot_command);
    commands.add("popup", popup_command);
}

}  // namespace orvex::app
