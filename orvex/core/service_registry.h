#pragma once
// The host side of service lookup: every service class the host or a loaded component
// registers, with its implementations in registration order.
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/core_api.h"
#include "host/service_factory.h"

namespace orvex::core {

class ServiceRegistry final : public core_api {
public:
    // Answers a new reference to an implementation.
    using Creator = std::function<service_base*()>;

    ServiceRegistry();
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    void add(const guid& cls, Creator create);
    // One shared object answered to every creation (the registry keeps a reference).
    void add_instance(const guid& cls, service_ptr_t<service_base> instance);
    // Every factory of a module's static list.
    void add_factories(service_factory_base* head);

    template <class T>
    void add_instance(service_ptr_t<T> instance) {
        add_instance(T::service_class_t::class_guid,
                     service_ptr_t<service_base>(static_cast<typename T::service_class_t*>(instance.get_ptr())));
    }

    // Drops every registration (and the references to shared instances).
    void clear();

    service_class_ref find_service_class(const guid& cls) override;
    size_t get_service_count(service_class_ref cls) override;
    bool create_service(service_class_ref cls, size_t index, service_base*& out) override;
    HWND get_main_window() override { return main_window_; }
    bool is_main_thread() override { return std::this_thread::get_id() == main_thread_; }

    void set_main_window(HWND window) { main_window_ = window; }

private:
    struct ServiceClass {
        std::vector<Creator> creators;
    };
    std::unordered_map<guid, std::unique_ptr<ServiceClass>, guid_hash> classes_;
    std::vector<service_ptr_t<service_base>> instances_;
    HWND main_window_ = nullptr;
    std::thread::id main_thread_;
};

}  // namespace orvex::core
