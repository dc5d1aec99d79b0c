/*
 * Adds one title-formatting compiler and then one search-filter manager to the given registry.
 */
#include "orvex/core/titleformat_services.h"

#include "orvex/core/search_filter_manager.h"
#include "orvex/core/titleformat_compiler.h"

namespace orvex::core {

void register_language_services(ServiceRegistry& registry) {
    registry.add_instance(make_service<TitleformatCompiler>());
    registry.add_instance(make_service<SearchFilterManager>());
}

}  // namespace orvex::core
