// The component's one export: the host hands over its core interface and the module handle.
#include "host/component_client.h"

namespace {
constexpr uint32_t client_interface_version = 76;
}

extern "C" orvex::component_client* orvex_get_interface(orvex::core_api* core, void* module_handle) {
    return orvex::component_entry(core, module_handle, client_interface_version);
}
