#include "orvex/app/gui_app.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "orvex/app/component_set.h"
#include "orvex/app/full_screen.h"
#include "orvex/app/gui_commands.h"
#include "orvex/app/gui_loop.h"
#include "orvex/app/gui_session.h"
#include "orvex/app/main_window.h"
#include "orvex/app/message_watch.h"
#include "orvex/app/playlist_view.h"
#include "orvex/app/popup_answer.h"
#include "orvex/app/profile_keeping.h"
#include "orvex/app/runner.h"
#include "orvex/app/screenshot.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/modeless_dialogs.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/library.h"
#include "orvex/shared/shared.h"

namespace orvex::app {

namespace {

constexpr const char* layout_entry = "host-layout";
constexpr const char* window_entry = "host-window";

void print_error(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// On every way out of run_gui, the host's services let go of what the components gave them
// (pending tasks among them) before the components' modules are freed.
class ReleaseBeforeUnload {
public:
    ReleaseBeforeUnload(std::unique_ptr<core::Host>& host, ComponentSet& components, Profile& profile)
        : host_(host), components_(components), profile_(profile) {}
    ReleaseBeforeUnload(const ReleaseBeforeUnload&) = delete;
    ReleaseBeforeUnload& operator=(const ReleaseBeforeUnload&) = delete;
    ~ReleaseBeforeUnload() {
        components_.shutdown();
        if (host_) host_->playlists().set_change_listener(nullptr);
        profile_.remove_source(playlists_entry);
        host_.reset();
    }

private:
    std::unique_ptr<core::Host>& host_;
    ComponentSet& components_;
    Profile& profile_;
};

// Whether a dialog of its own window is open (a component's options, the preferences):
// what it shows may be a preview until its OK.
bool dialog_open(const core::ModelessDialogs& dialogs) {
    for (HWND dialog : dialogs.dialogs())
        if (IsWindowVisible(dialog) && !(GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD) && GetWindow(dialog, GW_OWNER))
            return true;
    return false;
}

// Sources that read windows are removed before the windows go, on every way out.
class SourcesOf {
public:
    SourcesOf(Profile& profile, std::vector<std::string> entries) : profile_(profile), entries_(std::move(entries)) {}
    SourcesOf(const SourcesOf&) = delete;
    SourcesOf& operator=(const SourcesOf&) = delete;
    ~SourcesOf() {
        for (const std::string& entry : entries_) profile_.remove_source(entry);
    }

private:
    Profile& profile_;
    std::vector<std::string> entries_;
};

}  // namespace

int run_gui(const Options& options, Profile& profile, const std::function<void(const std::string&)>& print_line) {
    const bool scripted = !options.commands.empty();
    // Scripted runs never wait for a person: message boxes and pickers answer from the seam.
    shared_seam_enable(scripted);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                                       ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    GdiPlus gdiplus;
    MessageWatch watch;

    auto host = std::make_unique<core::Host>();
    host->set_report(print_line);
    // Catalogues added once are read from their binary form in the profile at later starts.
    host->library().set_image_folder(options.profile + "/library");
    ComponentSet components(host->registry(), profile, print_line);
    ReleaseBeforeUnload release(host, components, profile);
    register_playlist_view(*host);
    components.load_folder(options.components);
    keep_playlists(profile, host->playlists());

    GuiLoop loop(*host);
    if (scripted) loop.expect_script();
    auto report_error = [&loop](const std::string& text) { loop.report_error(text); };

    // Told once per failing spell: a box for a person, a printed box for a script.
    SaveScheduler saver(
        profile, [](const std::string& text) { uMessageBox(nullptr, text.c_str(), "Orvex", MB_OK | MB_ICONWARNING); },
        [&host] { return dialog_open(host->modeless_dialogs()); });
    host->playlists().set_change_listener([&saver] { saver.request(); });
    ConsoleClose console([&saver, &loop] {
        saver.post([&saver, &loop] {
            saver.save_now();
            loop.quit(0);
        });
    });

    MainWindow::Events main_events;
    main_events.report_error = report_error;
    main_events.close_requested = [&loop] { loop.quit(0); };
    main_events.session_ending = [&saver] { saver.save_now(); };
    auto main = std::make_unique<MainWindow>(*host, main_events);
    host->registry().set_main_window(main->window());

    FullScreen::Events full_events;
    full_events.covered = [&main](bool covered) { main->set_covered(covered); };
    full_events.report_error = report_error;
    service_ptr_t<FullScreen> full_screen = make_service<FullScreen>(main->layout(), full_events);
    host->registry().add_instance(service_ptr_t<ui_element_common_methods>(full_screen.get_ptr()));
    loop.add_pretranslate([&full_screen](MSG& msg) { return full_screen->filter(msg); });

    main->restore_placement(profile.load(window_entry), !scripted);
    std::string problem;
    main->layout().restore(profile.load(layout_entry), problem);
    if (!problem.empty()) {
        print_error("the stored layout cannot be used (" + problem + "); the default layout is used");
        profile.damaged(layout_entry, problem);
    }
    profile.add_source(layout_entry, [&main](bool) -> std::optional<std::vector<uint8_t>> { return main->layout().save(); });
    profile.add_source(window_entry, [&main](bool) -> std::optional<std::vector<uint8_t>> { return main->save_placement(); });
    SourcesOf window_sources(profile, {layout_entry, window_entry});
    loop.set_emergency_save([&saver] { saver.save_now(); });

    main->add_host_command({HostMenu::file, "E&xit", [&loop] { loop.quit(0); }, {}});
    main->add_host_command({HostMenu::view, "&Layout editing mode",
                            [&main] { main->layout().set_editing(!main->layout().editing()); },
                            [&main] { return main->layout().editing(); }});

    PopupAnswer popup(print_line);
    loop.set_hold([&popup] { return popup.hold(); });
    GuiSession session{*host, components, *main, main->layout(), print_line, loop, popup};
    session.report_error = report_error;
    session.profile = options.profile;
    session.keeper = &profile;
    session.confirmed_change = [&saver] { saver.request_confirmed(); };
    session.font_listeners.push_back([&main] { main->layout().fonts_changed(); });
    session.add_window_target("main", [&main](CommandWords&) { return main->window(); });
    install_gui_parts(session);

    // What could not be read whole is told once the window is up; a script's box answers
    // from the seam and prints after its first command.
    for (const std::string& notice : profile.take_notices()) {
        print_error(notice);
        if (scripted)
            uMessageBox(main->window(), notice.c_str(), "Orvex", MB_OK | MB_ICONWARNING);
        else
            saver.post([&main, notice] { uMessageBox(main->window(), notice.c_str(), "Orvex", MB_OK | MB_ICONWARNING); });
    }

    Runner runner(*host, components, print_line);
    GuiCommands commands;
    register_gui_commands(commands);
    commands.install(runner, &session);
    runner.set_save([&profile] { return describe(profile.save()); });
    runner.set_after_command([&saver] { saver.request(); });
    if (scripted) loop.start_script(runner, options.commands, print_line);

    const int code = loop.run();

    // Teardown, in the order the objects need: everything is saved while the windows still
    // hold it; the full-screen view and the parts go while the main window still exists; the
    // layout's instances are released; the tasks they leave behind run; then the window, and
    // only then the components.
    saver.save_now();
    profile.remove_source(layout_entry);
    profile.remove_source(window_entry);
    full_screen->shutdown();
    main->layout().clear();
    while (!session.parts.empty()) session.parts.pop_back();
    host->main_thread().drain();
    main.reset();
    host->main_thread().drain();
    console.done();
    components.shutdown();
    loop.shutdown();
    return code;
}

}  // namespace orvex::app
