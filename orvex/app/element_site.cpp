/*
 * Looks up registered UI elements by walking the ui_element service enumeration. Each call to
 * find_element rescans the whole list and returns the first element whose GUID matches.
 */
#include "orvex/app/element_site.h"

#include "host/core_api.h"

namespace orvex::app {

std::vector<service_ptr_t<ui_element>> all_elements() {
    std::vector<service_ptr_t<ui_element>> out;
    service_enum_t<ui_element> e;
    for (service_ptr_t<ui_element> element; e.next(element);) out.push_back(element);
    return out;
}

service_ptr_t<ui_element> find_element(const guid& element) {
    for (auto& e : all_elements())
        if (e->get_guid() == element) return e;
    // An empty pointer when nothing matches, which callers test with is_valid.
    return nullptr;
}

std::string element_name(ui_element& element) {
    string8 name;
    element.get_name(name);
    return name.str();
}

}  // namespace orvex::app
