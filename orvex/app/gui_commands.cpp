/*
 * Collects GUI verbs in a map keyed by name and binds them to a runner. With a session, each
 * handler is wrapped to receive it; without one, each verb not marked headless_builtin becomes a
 * command that throws "<verb> needs --gui". Also holds window helpers shared by handlers: reading
 * a window's text, and finding a visible top-level window of this process by its exact caption.
 */
#include "orvex/app/gui_commands.h"
#include "orvex/app/gui_panels.h"

#include "orvex/app/runner.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

void register_gui_commands(GuiCommands& commands) {
    register_window_commands(commands);
    register_element_commands(commands);
    register_dialog_commands(commands);
    register_panel_commands(commands);
    register_preferences_commands(commands);
    register_keyboard_commands(commands);
    // Further parts add their register_<part>_commands(commands) here.
}

void GuiCommands::add(const std::string& verb, Handler handler, bool headless_builtin) {
    // A later add of the same verb replaces the earlier entry.
    verbs_[verb] = Entry{std::move(handler), headless_builtin};
}

void GuiCommands::install(Runner& runner, GuiSession* session) const {
    for (const auto& [verb, entry] : verbs_) {
        if (session) {
            Handler handler = entry.handler;
            // The handler is copied into the lambda and the session is held by pointer, so the
            // session must outlive every call the runner makes to these commands.
            runner.add_command(verb, [handler, session](CommandWords& words) { handler(*session, words); });
        } else if (!entry.headless_builtin) {
            std::string name = verb;
            runner.add_command(verb, [name](CommandWords&) { throw CommandError(name + " needs --gui"); });
        }
    }
}

std::string window_text(HWND window) {
    int n = GetWindowTextLengthW(window);
    // One extra slot holds the terminating null that GetWindowTextW writes. The string is then cut
    // to the count actually copied, which may be less than the reported length.
    std::wstring text(size_t(n) + 1, L'\0');
    n = GetWindowTextW(window, text.data(), n + 1);
    text.resize(size_t(n < 0 ? 0 : n));
    return narrow(text);
}

namespace {

struct CaptionSearch {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK match_caption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    wchar_t text[512];
    // Text beyond 511 characters is not read, so only that prefix is compared with the caption.
    GetWindowTextW(window, text, 512);
    if (search->caption != text) return TRUE;
    search->found = window;
    // FALSE stops EnumWindows at the first match.
    return FALSE;
}

}  // namespace

HWND find_top_level_window(const std::string& caption) {
    CaptionSearch search{widen(caption)};
    EnumWindows(match_caption, reinterpret_cast<LPARAM>(&search));
    if (!search.found) throw CommandError("no window \"" + caption + "\"");
    return search.found;
}

}  // namespace orvex::app
