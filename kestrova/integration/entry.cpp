// The component's one export: the host hands over its core interface and our module handle
// and receives the component client, which lists our services and carries our settings.
#include "host/component_client.h"

namespace {
constexpr uint32_t interface_version = 78;
}

extern "C" orvex::component_client* orvex_get_interface(orvex::core_api* core, void* module) {
    return orvex::component_entry(core, module, interface_version);
}
