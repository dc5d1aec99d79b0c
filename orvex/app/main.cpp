// orvex.exe: loads the components and runs a command script headless (see runner.h for
// the commands and their output, options.h for the command line), or opens the main window
// (gui_app.h), for a person or driven by a script.
// Host objects still alive once the host and the components are gone are reported last as
// "live objects left at exit: <n>".
// Exit codes: 0 every command ran; 2 a command failed ("line N: message"); 1 the command
// line or the script could not be used, or the profile is in use by another host.
// The profile is saved after every command and at the end, in every case where the
// components were loaded.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cfloat>
#include <cstdio>
#include <exception>
#include <memory>

#include "orvex/app/component_set.h"
#include "orvex/app/config_store.h"
#include "orvex/app/gui_app.h"
#include "orvex/app/gui_commands.h"
#include "orvex/app/options.h"
#include "orvex/app/profile.h"
#include "orvex/app/profile_keeping.h"
#include "orvex/app/runner.h"
#include "orvex/app/win_text.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/shared/shared.h"

namespace {

using namespace orvex::app;

void print_error(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void print_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::vector<std::string> arguments() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i) out.push_back(narrow(argv[i]));
    LocalFree(argv);
    return out;
}

std::string default_components_folder() {
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size()));
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    size_t cut = exe.find_last_of(L"\\/");
    return narrow(exe.substr(0, cut == std::wstring::npos ? 0 : cut)) + "\\components";
}

// Ends the components' part of the run in the order the modules need, on every path:
// the profile saved and services told, then the host's services let go of component
// objects, and only then (in ComponentSet's destructor) the modules are freed.
class Teardown {
public:
    Teardown(std::unique_ptr<orvex::core::Host>& host, ComponentSet& components, Profile& profile)
        : host_(host), components_(components), profile_(profile) {}
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;
    ~Teardown() {
        components_.shutdown();
        profile_.remove_source(playlists_entry);
        host_.reset();
    }

private:
    std::unique_ptr<orvex::core::Host>& host_;
    ComponentSet& components_;
    Profile& profile_;
};

int run_headless(const Options& options, Profile& profile) {
    // Nothing waits for a user: message boxes and file dialogs answer from the seam.
    shared_seam_enable(true);
    auto host = std::make_unique<orvex::core::Host>();
    host->set_report(print_line);
    // Catalogues added once are read from their binary form in the profile at later starts.
    host->library().set_image_folder(options.profile + "/library");
    ComponentSet components(host->registry(), profile, print_line);
    Teardown teardown(host, components, profile);
    components.load_folder(options.components);
    keep_playlists(profile, host->playlists());
    for (const std::string& notice : profile.take_notices()) print_error(notice);

    Runner runner(*host, components, print_line);
    GuiCommands gui_commands;
    register_gui_commands(gui_commands);
    gui_commands.install(runner, nullptr);
    runner.set_save([&profile] { return describe(profile.save()); });
    // Each command's changes are kept as it ends; a failure is told once until a save works.
    bool failing = false;
    runner.set_after_command([&profile, &failing] {
        const std::vector<Profile::Failure> failures = profile.save();
        if (!failures.empty() && !failing) print_error("configuration not saved: " + describe(failures));
        failing = !failures.empty();
    });
    // Closing the console ends the run after the command that runs, with everything kept.
    ConsoleClose console([] {});
    for (const NumberedCommand& command : options.commands) {
        try {
            runner.execute(command.text);
        } catch (const std::exception& e) {
            print_line("line " + std::to_string(command.line) + ": " + e.what());
            console.done();
            return 2;
        }
        if (console.asked()) {
            print_error("the console is closing: the run ends");
            console.done();
            return 1;
        }
    }
    console.done();
    return 0;
}

int run(const Options& options) {
    Profile profile(options.profile);
    if (!profile.lock()) {
        const std::string text = "The profile " + options.profile +
                                 " is in use by another Orvex. Close it first, or start Orvex with another --profile.";
        print_error(text);
        if (options.gui && options.commands.empty()) uMessageBox(nullptr, text.c_str(), "Orvex", MB_OK | MB_ICONERROR);
        return 1;
    }
    if (options.gui) return run_gui(options, profile, print_line);
    return run_headless(options, profile);
}

}  // namespace

int main() {
#if defined(__i386__)
    // A host built with the usual Windows runtime runs with the x87 precision control at 53
    // bits, and the threads Windows starts do too; the runtime here sets 64, so put it back
    // where components find it in a real host.
    unsigned int control = 0;
    _controlfp_s(&control, _PC_53, _MCW_PC);
#endif
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    Options options;
    try {
        options = parse_options(arguments(), default_components_folder());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    try {
        ConfigStore(options.profile).prepare();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the profile %s cannot be used (%s): pass --profile a folder you can write to, a missing one is created\n",
                     options.profile.c_str(), e.what());
        return 1;
    }
    try {
        int code = run(options);
        // Everything a component took from the host has been given back by now.
        if (long left = orvex::core::Host::live_objects(); left != 0)
            print_line("live objects left at exit: " + std::to_string(left));
        return code;
    } catch (const std::exception& e) {
        print_line(std::string("error: ") + e.what());
        return 1;
    }
}
