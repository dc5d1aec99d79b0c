/*
 * Builds every host service inside Impl, registers each one in the registry under the interface
 * type callers ask for, and then installs that registry as the module's core. Library and
 * UiControl send their messages through Host::report, which forwards them to the report function
 * that set_report can replace. The destructor uninstalls the registry only while it is still the
 * current core. It then clears the registry while the services in Impl are still alive.
 */
#include "orvex/core/host.h"

#include <iostream>

#include "orvex/core/library.h"
#include "orvex/core/live_object.h"
#include "orvex/core/local_filesystem.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/modeless_dialogs.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "orvex/core/titleformat_services.h"
#include "orvex/core/ui_control.h"
#include "orvex/core/visualisation.h"

namespace orvex::core {

struct Host::Impl {
    // Members are built in declaration order, so report, registry and random already exist when
    // library, playlists and playback are built from them.
    explicit Impl(Host& host)
        : library([&host](const std::string& line) { host.report(line); }),
          playlists(make_service<PlaylistManager>(registry)),
          playback(*playlists, library, random, registry),
          main_thread(make_service<MainThreadQueue>()),
          ui(make_service<UiControl>([&host](const std::string& line) { host.report(line); })),
          dialogs(make_service<ModelessDialogs>()) {}

    std::function<void(const std::string&)> report = [](const std::string& line) { std::cout << line << std::endl; };
    ServiceRegistry registry;
    RandomSource random;
    Library library;
    service_ptr_t<PlaylistManager> playlists;
    Playback playback;
    service_ptr_t<MainThreadQueue> main_thread;
    service_ptr_t<UiControl> ui;
    service_ptr_t<ModelessDialogs> dialogs;
};

Host::Host() : impl_(std::make_unique<Impl>(*this)) {
    ServiceRegistry& r = impl_->registry;
    r.add_instance(impl_->library.service());
    r.add_instance(service_ptr_t<playlist_manager>(impl_->playlists.get_ptr()));
    r.add_instance(impl_->playback.control_service());
    r.add_instance(impl_->playback.callback_service());
    r.add_instance(service_ptr_t<main_thread_callback_manager>(impl_->main_thread.get_ptr()));
    r.add_instance(service_ptr_t<::orvex::ui_control>(impl_->ui.get_ptr()));
    r.add_instance(service_ptr_t<modeless_dialog_manager>(impl_->dialogs.get_ptr()));
    r.add_instance(service_ptr_t<visualisation_manager>(make_service<VisualisationManager>(impl_->playback)));
    r.add_instance(service_ptr_t<filesystem>(make_service<LocalFilesystem>()));
    RandomSource* random = &impl_->random;
    // The generator is registered as a factory: each call returns a new object from
    // RandomSource::create() instead of one shared instance.
    r.add(random_number_generator::class_guid, [random]() -> service_base* { return random->create().detach(); });
    register_language_services(r);
    set_core(&r);
}

Host::~Host() {
    // Another registry may have become the core since, and that one is left in place.
    if (get_core() == &impl_->registry) set_core(nullptr);
    impl_->registry.clear();
}

ServiceRegistry& Host::registry() { return impl_->registry; }
Library& Host::library() { return impl_->library; }
PlaylistManager& Host::playlists() { return *impl_->playlists; }
Playback& Host::playback() { return impl_->playback; }
MainThreadQueue& Host::main_thread() { return *impl_->main_thread; }
RandomSource& Host::random() { return impl_->random; }
UiControl& Host::ui_control() { return *impl_->ui; }
ModelessDialogs& Host::modeless_dialogs() { return *impl_->dialogs; }

void Host::set_report(std::function<void(const std::string&)> report) { impl_->report = std::move(report); }

void Host::report(const std::string& line) {
    // impl_ is still null while Impl is being constructed, so a report made during construction is
    // dropped.
    if (impl_ && impl_->report) impl_->report(line);
}

long Host::live_objects() { return LiveObject::count(); }

}  // namespace orvex::core
