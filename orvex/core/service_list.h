#pragma once
// Every implementation of a service class, found through the registry at the moment of the
// call, so that services a component registered later are included.
#include <vector>

#include "host/core_api.h"

namespace orvex::core {

template <class T>
std::vector<service_ptr_t<T>> services_of(core_api& core) {
    std::vector<service_ptr_t<T>> out;
    service_class_ref cls = core.find_service_class(T::service_class_t::class_guid);
    size_t count = core.get_service_count(cls);
    for (size_t i = 0; i < count; ++i) {
        service_base* raw = nullptr;
        if (!core.create_service(cls, i, raw) || !raw) continue;
        service_ptr_t<service_base> base;
        base.attach(raw);
        if (auto typed = base.template query<T>()) out.push_back(std::move(typed));
    }
    return out;
}

}  // namespace orvex::core
