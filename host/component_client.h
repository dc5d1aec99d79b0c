#pragma once
// The component client that orvex_get_interface returns, and the module-wide facts the
// component keeps for its lifetime (core interface, module handle, path and file name).
#include <cstdint>

#include "host/core_api.h"
#include "host/service_factory.h"
#include "host/streams.h"

namespace orvex {

class component_client {
public:
    virtual uint32_t get_version() = 0;
    virtual service_factory_base* get_service_list() = 0;
    virtual void get_config(stream_writer& out, abort_callback& abort) = 0;
    virtual void set_config(stream_reader& in, abort_callback& abort) = 0;
    virtual void set_library_path(const char* path, const char* name) = 0;
    virtual void services_init(bool initialised) = 0;
    virtual bool is_debug() = 0;

protected:
    ~component_client() = default;
};

// Called from the component's orvex_get_interface: keeps the core and module handle and
// answers the module's client, which reports `interface_version`.
component_client* component_entry(core_api* core, void* module_handle, uint32_t interface_version);

void* module_handle();
const char* component_path();       // full path the host reported; "" before
const char* component_file_name();  // file name the host reported; "" before
bool services_initialised();
bool services_ever_initialised();  // true once services_init(true) has been seen

}  // namespace orvex

// Signature of each component's single export.
extern "C" orvex::component_client* orvex_get_interface(orvex::core_api* core, void* module_handle);
