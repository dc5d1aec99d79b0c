#include "orvex/app/gui_app.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "orvex/app/component_set.h"
#include "orvex/app/config_store.h"
#include "orvex/app/full_screen.h"
#include "orvex/app/gui_commands.h"
#include "orvex/app/gui_loop.h"
#include "orvex/app/gui_session.h"
#include "orvex/app/main_window.h"
#include "orvex/app/message_watch.h"
#include "orvex/app/playlist_view.h"
#include "orvex/app/popup_answer.h"
#include "orvex/app/runner.h"
#include "orvex/app/screenshot.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/shared/shared.h"

namespace orvex::app {

namespace {

constexpr const char* layout_entry = "host-layout";
constexpr const char* window_entry = "host-window";

// The host's own entries of the profile, beside the components' streams.
class HostProfile {
public:
    HostProfile(const std::string& profile, std::function<void(const std::string&)> problem)
        : store_(profile), problem_(std::move(problem)) {}

    std::optional<std::vector<uint8_t>> load(const char* entry) {
        try {
            return store_.load(entry);
        } catch (const std::exception& e) {
            problem_(e.what());
            return std::nullopt;
        }
    }
    void save(const char* entry, const std::vector<uint8_t>& bytes) {
        try {
            store_.save(entry, bytes);
        } catch (const std::exception& e) {
            problem_(e.what());
        }
    }

private:
    ConfigStore store_;
    std::function<void(const std::string&)> problem_;
};

void print_error(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

int run_gui(const Options& options, const std::function<void(const std::string&)>& print_line) {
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
    ComponentSet components(host->registry(), ConfigStore(options.profile), print_line);
    HostProfile profile(options.profile, print_error);
    register_playlist_view(*host);
    components.load_folder(options.components);

    GuiLoop loop(*host);
    auto report_error = [&loop](const std::string& text) { loop.report_error(text); };
    MainWindow::Events main_events;
    main_events.report_error = report_error;
    main_events.close_requested = [&loop] { loop.quit(0); };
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
    if (!problem.empty()) print_error("the stored layout cannot be used (" + problem + "); the default layout is used");

    auto save_host_profile = [&] {
        profile.save(layout_entry, main->layout().save());
        profile.save(window_entry, main->save_placement());
    };
    loop.set_emergency_save([&] {
        save_host_profile();
        components.save_config();
    });

    main->add_host_command({HostMenu::file, "E&xit", [&loop] { loop.quit(0); }, {}});
    main->add_host_command({HostMenu::view, "&Layout editing mode",
                            [&main] { main->layout().set_editing(!main->layout().editing()); },
                            [&main] { return main->layout().editing(); }});

    PopupAnswer popup(print_line);
    loop.set_hold([&popup] { return popup.hold(); });
    GuiSession session{*host, components, *main, main->layout(), print_line, loop, popup};
    session.report_error = report_error;
    session.profile = options.profile;
    session.font_listeners.push_back([&main] { main->layout().fonts_changed(); });
    session.add_window_target("main", [&main](CommandWords&) { return main->window(); });
    install_gui_parts(session);
    auto save_profile = [&] {
        save_host_profile();
        for (auto& hook : session.save_hooks) hook();
    };
    loop.set_emergency_save([&] {
        save_profile();
        components.save_config();
    });

    Runner runner(*host, components, print_line);
    GuiCommands commands;
    register_gui_commands(commands);
    commands.install(runner, &session);
    runner.set_save_hook(save_profile);
    if (scripted) loop.start_script(runner, options.commands, print_line);

    const int code = loop.run();

    // Teardown, in the order the objects need: the full-screen view and the parts go while
    // the main window still exists; the layout is saved, then its instances released; the
    // tasks they leave behind run; then the window, and only then the components.
    full_screen->shutdown();
    save_host_profile();
    main->layout().clear();
    while (!session.parts.empty()) session.parts.pop_back();
    host->main_thread().drain();
    main.reset();
    host->main_thread().drain();
    components.shutdown();
    loop.shutdown();
    host.reset();
    return code;
}

}  // namespace orvex::app
