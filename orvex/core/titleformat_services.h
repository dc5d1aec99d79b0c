#pragma once
// Registration of the host's two languages: the Host constructor calls
// register_language_services(registry) to add the title-formatting compiler and the
// search-filter manager (one shared instance each).
#include "orvex/core/service_registry.h"

namespace orvex::core {

void register_language_services(ServiceRegistry& registry);

}  // namespace orvex::core
