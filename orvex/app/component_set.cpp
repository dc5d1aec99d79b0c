/*
 * Loads component DLLs and drives their lifetime. For each module, the entry point yields a client
 * whose factories join the shared registry. Its stored configuration stream is fed back before
 * services_init(true). The profile then pulls fresh configuration from the client whenever it
 * saves. Every later call into a component goes through guarded, so an exception becomes a report.
 * shutdown saves, stops every client and clears the registry; the modules stay in components_
 * until destruction.
 */
#include "orvex/app/component_set.h"

#include <algorithm>
#include <exception>

#include "host/componentversion.h"
#include "host/streams.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

using get_interface_t = component_client* (*)(core_api*, void*);

std::wstring full_path(const std::wstring& path) {
    // The first call asks for the buffer size including the terminator, and the path is kept as
    // given when that fails. The second call returns the length without the terminator, which
    // resize then drops.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
    out.resize(n);
    return out;
}

std::string file_name_of(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whether the stream's entries (16-byte identity, 32-bit little-endian byte count, bytes)
// end exactly where it ends. The components' own reading stops quietly at a cut, so this is
// how a stream cut short is noticed.
bool whole_stream(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    // Each entry needs a 20-byte header. A tail of 1 to 19 bytes leaves the loop and fails the
    // final equality. A 30-byte stream holding one entry of size 10 ends at 30 and is whole; a
    // size of 12 would need 32 bytes and fails.
    while (bytes.size() - at >= 20) {
        const uint32_t size = uint32_t(bytes[at + 16]) | uint32_t(bytes[at + 17]) << 8 |
                              uint32_t(bytes[at + 18]) << 16 | uint32_t(bytes[at + 19]) << 24;
        at += 20;
        // Comparing against the remaining length keeps a huge size from overflowing at.
        if (bytes.size() - at < size) return false;
        at += size;
    }
    return at == bytes.size();
}

}  // namespace

ComponentSet::ComponentSet(core::ServiceRegistry& registry, Profile& profile, Report report)
    : registry_(registry), profile_(profile), report_(std::move(report)) {}

ComponentSet::~ComponentSet() {
    shutdown();
    // Modules go in reverse load order, after every registration that pointed into them.
    while (!components_.empty()) components_.pop_back();
}

void ComponentSet::load_folder(const std::string& folder) {
    const std::wstring pattern = widen(folder) + L"\\*.dll";
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(narrow(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // The system lists files in no promised order; load order decides registration order.
    std::sort(names.begin(), names.end());
    // A failed load returns false without stopping the remaining files.
    for (const std::string& name : names) load(folder + "\\" + name);
}

bool ComponentSet::load(const std::string& path) {
    const std::wstring wpath = full_path(widen(path));
    LoadedComponent component;
    component.path = narrow(wpath);
    component.file_name = file_name_of(component.path);
    // The component's own folder is searched for its dependencies.
    component.module = ModuleHandle(LoadLibraryExW(wpath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!component.module) {
        report_(component.file_name + ": cannot load: " + system_error_text(GetLastError()));
        return false;
    }
    auto entry = reinterpret_cast<get_interface_t>(
        reinterpret_cast<void*>(GetProcAddress(component.module.get(), "orvex_get_interface")));
    // A DLL without the entry point is passed over without a report.
    if (!entry) return false;

    try {
        component.client = entry(&registry_, component.module.get());
    } catch (const std::exception& e) {
        report_(component.file_name + ": cannot start: " + e.what());
        return false;
    }
    if (!component.client) {
        report_(component.file_name + ": no component client");
        return false;
    }
    // Registration happens before the move into components_. Every failure path above returns
    // before any factory reaches the registry.
    registry_.add_factories(component.client->get_service_list());
    // From here the registry points into the module, so it stays loaded whatever follows.
    components_.push_back(std::move(component));
    // Later calls use the element stored in the vector, not the moved-from local.
    LoadedComponent& loaded = components_.back();
    guarded(loaded, "set_library_path",
            [&] { loaded.client->set_library_path(loaded.path.c_str(), loaded.file_name.c_str()); });
    // The configuration is restored before services_init(true), so the component starts with its
    // stored settings.
    restore_config(loaded);
    guarded(loaded, "services_init", [&] { loaded.client->services_init(true); });
    component_client* client = loaded.client;
    // The lambda captures only the client pointer, not a reference into components_, which later
    // loads may reallocate. The bool argument is ignored.
    profile_.add_source(loaded.file_name, [client](bool) -> std::optional<std::vector<uint8_t>> {
        std::vector<uint8_t> bytes;
        stream_writer_buffer writer(bytes);
        client->get_config(writer, abort_never());
        return bytes;
    });
    return true;
}

template <class F>
void ComponentSet::guarded(const LoadedComponent& component, const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        report_(component.file_name + ": " + what + ": " + e.what());
    }
}

void ComponentSet::restore_config(LoadedComponent& component) {
    std::optional<std::vector<uint8_t>> stored = profile_.load(component.file_name);
    if (!stored) return;
    // A cut stream is still handed to the component, which reads what it can. Because the damage
    // is already recorded, the catch below only reports damage the length check did not flag.
    bool damaged = !whole_stream(*stored);
    if (damaged) profile_.damaged(component.file_name, "cut short");
    try {
        stream_reader_memory reader(stored->data(), stored->size());
        component.client->set_config(reader, abort_never());
    } catch (const std::exception& e) {
        report_(component.file_name + ": configuration not restored: " + e.what());
        if (!damaged) profile_.damaged(component.file_name, e.what());
    }
}

void ComponentSet::shutdown() {
    // The destructor calls shutdown again; the flag makes that second call do nothing.
    if (shut_down_) return;
    shut_down_ = true;
    // Saving comes first because each source calls get_config on a client that is still running.
    for (const Profile::Failure& failure : profile_.save())
        report_(failure.entry + ": configuration not saved: " + failure.error);
    for (LoadedComponent& c : components_) {
        // The source is removed before its client stops, so no later save calls into a stopped
        // component.
        profile_.remove_source(c.file_name);
        guarded(c, "services_init", [&] { c.client->services_init(false); });
    }
    registry_.clear();
}

bool component_version(const LoadedComponent& component, std::string& name, std::string& version) {
    // Walks the component's own factory list. An instance is created for each factory of the
    // componentversion class, and the first one that answers the query supplies both strings.
    for (service_factory_base* f = component.client->get_service_list(); f; f = f->get_next()) {
        if (f->get_class_guid() != componentversion::class_guid) continue;
        service_base* raw = nullptr;
        f->instance_create(raw);
        service_ptr_t<service_base> base;
        base.attach(raw);
        if (auto info = base.query<componentversion>(); info.is_valid()) {
            string8 n, v;
            info->get_component_name(n);
            info->get_component_version(v);
            name = n.str();
            version = v.str();
            return true;
        }
    }
    return false;
}

}  // namespace orvex::app
