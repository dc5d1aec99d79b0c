#pragma once
// The components loaded into the host: each DLL of a folder that exports orvex_get_interface.
//
// Load (per DLL, in file-name order): orvex_get_interface(core, module); the client's
// factories go into the registry; set_library_path(full path, file name); the stored
// configuration stream through a memory reader (a stream the component cannot read whole is
// kept aside by the profile); services_init(true); the stream becomes a source the profile
// saves whenever it changes.
// Shutdown: the profile is saved, then services_init(false), then
// the registry drops every registration. The modules are freed when the set is destroyed,
// so whoever else holds component objects (the host's services) must let go in between.
#include <functional>
#include <string>
#include <vector>

#include "host/component_client.h"
#include "orvex/app/profile.h"
#include "orvex/app/module_handle.h"
#include "orvex/core/service_registry.h"

namespace orvex::app {

struct LoadedComponent {
    std::string path;       // full path, UTF-8
    std::string file_name;  // e.g. "kestrova.dll"
    component_client* client = nullptr;
    ModuleHandle module;
};

// The name and version the component's own componentversion service reports (found in its
// own factory list); false when it has none.
bool component_version(const LoadedComponent& component, std::string& name, std::string& version);

class ComponentSet {
public:
    // Told of problems that do not stop the host (a component that fails to load, a
    // configuration stream that cannot be read or written).
    using Report = std::function<void(const std::string&)>;

    ComponentSet(core::ServiceRegistry& registry, Profile& profile, Report report);
    ComponentSet(const ComponentSet&) = delete;
    ComponentSet& operator=(const ComponentSet&) = delete;
    ~ComponentSet();

    // Every *.dll of `folder`; a missing folder loads nothing.
    void load_folder(const std::string& folder);
    // False (quietly) when the file is a DLL but no component; reported when it cannot load.
    bool load(const std::string& path);

    // The profile saved (each failure reported), services_init(false) and the registry
    // cleared. Idempotent.
    void shutdown();

    const std::vector<LoadedComponent>& components() const { return components_; }

private:
    void restore_config(LoadedComponent& component);
    // Runs one call into a component; an error it raises is reported, not passed on.
    template <class F>
    void guarded(const LoadedComponent& component, const char* what, F&& call);

    core::ServiceRegistry& registry_;
    Profile& profile_;
    Report report_;
    std::vector<LoadedComponent> components_;
    bool shut_down_ = false;
};

}  // namespace orvex::app
