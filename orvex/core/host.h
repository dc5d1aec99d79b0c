#pragma once
// The stand-in host: owns every host service, registers them in one ServiceRegistry and
// exposes the concrete objects to the runner and to tests. Portable.
//
//   orvex::core::Host host;                  // services created and registered
//   orvex::set_core(&host.registry());       // done by the constructor too
//   host.registry().add_factories(head);     // a component's static services
//   host.library().add_path("lib/");         // WAV folder or .tsv catalogue
//   host.main_thread().drain();              // run posted tasks
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/metadb.h"
#include "orvex/core/service_registry.h"

namespace orvex::core {

class Library;           // orvex/core/library.h: tracks, WAV folders, TSV catalogues
class PlaylistManager;   // orvex/core/playlist_manager.h: implements playlist_manager_v2
class Playback;          // orvex/core/playback.h: clock-driven player, play callbacks
class MainThreadQueue;   // orvex/core/main_thread_queue.h: posted tasks
class RandomSource;      // orvex/core/random_source.h: generators and the test seam
class UiControl;         // orvex/core/ui_control.h: records show_preferences requests
class ModelessDialogs;   // orvex/core/modeless_dialogs.h: dialogs the GUI loop navigates

class Host {
public:
    // Creates every service and registers it; makes this host the module's core.
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    ServiceRegistry& registry();
    Library& library();
    PlaylistManager& playlists();
    Playback& playback();
    MainThreadQueue& main_thread();
    RandomSource& random();
    UiControl& ui_control();
    ModelessDialogs& modeless_dialogs();

    // Where the host reports what it does for a person (preferences requests, skipped
    // files, ...). Defaults to standard output.
    void set_report(std::function<void(const std::string&)> report);
    void report(const std::string& line);

    // Live host objects (tracks, filters, scripts, streams, generators) that someone still
    // references beyond the host's own: integration tests end with 0 here.
    static long live_objects();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvex::core
