/*
 * One client per module, made on first use, answers the host's calls. Configuration goes to and
 * from the cfg_var stream, and the path, name and initialisation flags the client records are what
 * the free functions below report. component_entry stores the core, module handle and version
 * before handing the client back, so until then those functions answer null, empty text or false.
 */
#include "host/component_client.h"

#include <string>

#include "host/cfg_var.h"

namespace orvex {

namespace {

class client final : public component_client {
public:
    uint32_t get_version() override { return version; }
    service_factory_base* get_service_list() override { return service_factory_base::list_head(); }
    void get_config(stream_writer& out, abort_callback& abort) override { cfg_var::config_write_all(out, abort); }
    void set_config(stream_reader& in, abort_callback& abort) override { cfg_var::config_read_all(in, abort); }
    void set_library_path(const char* p, const char* n) override {
        path = p ? p : "";
        name = n ? n : "";
    }
    void services_init(bool v) override {
        // ever_initialised never goes back to false, so services_init(false) at unload leaves it
        // set.
        initialised = v;
        ever_initialised = ever_initialised || v;
    }
    bool is_debug() override { return false; }

    uint32_t version = 0;
    void* module = nullptr;
    std::string path, name;
    bool initialised = false;
    bool ever_initialised = false;
};

client& the_client() {
    static client instance;
    return instance;
}

}  // namespace

component_client* component_entry(core_api* core, void* module, uint32_t interface_version) {
    set_core(core);
    client& c = the_client();
    c.version = interface_version;
    c.module = module;
    return &c;
}

void* module_handle() { return the_client().module; }
const char* component_path() { return the_client().path.c_str(); }
const char* component_file_name() { return the_client().name.c_str(); }
bool services_initialised() { return the_client().initialised; }
bool services_ever_initialised() { return the_client().ever_initialised; }

}  // namespace orvex
