/*
 * Keeps, per service-class guid, the creators of its implementations in registration order.
 * find_service_class hands out a class entry as an opaque handle, and get_service_count and
 * create_service index that entry's creators. Shared instances stay alive in instances_ and are
 * answered through creators that add a reference; factory lists become creators that call
 * instance_create.
 */
#include "orvex/core/service_registry.h"

namespace orvex::core {

ServiceRegistry::ServiceRegistry() : main_thread_(std::this_thread::get_id()) {}

void ServiceRegistry::add(const guid& cls, Creator create) {
    auto& entry = classes_[cls];
    if (!entry) entry = std::make_unique<ServiceClass>();
    entry->creators.push_back(std::move(create));
}

void ServiceRegistry::add_instance(const guid& cls, service_ptr_t<service_base> instance) {
    service_base* raw = instance.get_ptr();
    instances_.push_back(std::move(instance));
    // The lambda holds only the raw pointer: instances_ keeps the object alive until clear, and
    // each creation adds one reference for the caller.
    add(cls, [raw] {
        raw->add_ref();
        return raw;
    });
}

void ServiceRegistry::add_factories(service_factory_base* head) {
    for (service_factory_base* f = head; f; f = f->get_next()) {
        add(f->get_class_guid(), [f] {
            service_base* out = nullptr;
            f->instance_create(out);
            return out;
        });
    }
}

void ServiceRegistry::clear() {
    classes_.clear();
    instances_.clear();
}

service_class_ref ServiceRegistry::find_service_class(const guid& cls) {
    auto it = classes_.find(cls);
    // The handle is the heap object owned by the unique_ptr, so later add calls that rehash the
    // map do not move it; clear does destroy it.
    return it == classes_.end() ? nullptr : it->second.get();
}

size_t ServiceRegistry::get_service_count(service_class_ref cls) {
    return cls ? static_cast<const ServiceClass*>(cls)->creators.size() : 0;
}

bool ServiceRegistry::create_service(service_class_ref cls, size_t index, service_base*& out) {
    out = nullptr;
    if (!cls) return false;
    auto* c = static_cast<const ServiceClass*>(cls);
    if (index >= c->creators.size()) return false;
    out = c->creators[index]();
    return out != nullptr;
}

}  // namespace orvex::core
