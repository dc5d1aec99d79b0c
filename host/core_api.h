#pragma once
// The host's core interface and service lookup.
//
// Lifecycle of a component:
//  1. Load: the host loads the DLL and calls orvex_get_interface(core, module). The component
//     keeps both for its lifetime and returns its component_client.
//  2. The host walks the client's static factory list (class GUID, create), tells the client
//     its path and file name, hands it the stored configuration stream, then calls
//     services_init(true). Only then do menus, notifications, pages and tasks arrive.
//  3. Use: every call in either direction happens on the host's main thread. Services are
//     found through lookup (below) and reached through reference-counted pointers.
//  4. Unload: the host asks for the configuration stream, calls services_init(false), drops
//     every reference it holds to the component's objects, then frees the DLL.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/exceptions.h"
#include "host/service.h"
#include "host/win_types.h"


namespace orvex {

using service_class_ref = const void*;

class core_api {
public:
    // Opaque handle of the service class registered under `cls`, or null when none is.
    virtual service_class_ref find_service_class(const guid& cls) = 0;
    virtual size_t get_service_count(service_class_ref cls) = 0;
    // Creates implementation `index`; on success `out` holds one reference for the caller.
    virtual bool create_service(service_class_ref cls, size_t index, service_base*& out) = 0;
    // The host's main window (null when headless).
    virtual HWND get_main_window() = 0;
    virtual bool is_main_thread() = 0;

protected:
    ~core_api() = default;
};

// The core interface this module was given (set by orvex_get_interface, or by a test host).
core_api* get_core();
void set_core(core_api* core);

// The single implementation of T's service class, as interface T.
// Throws exception_service_not_found / exception_service_duplicated, and
// exception_service_extension_not_found when T is an extension the service lacks.
template <class T>
service_ptr_t<T> standard_api_create_t() {
    core_api* core = get_core();
    if (!core) throw exception_service_not_found();
    using C = typename T::service_class_t;
    service_class_ref cls = core->find_service_class(C::class_guid);
    if (!cls) throw exception_service_not_found();
    size_t count = core->get_service_count(cls);
    if (count == 0) throw exception_service_not_found();
    if (count > 1) throw exception_service_duplicated();
    service_base* raw = nullptr;
    if (!core->create_service(cls, 0, raw) || !raw) throw exception_service_not_found();
    service_ptr_t<C> base;
    base.attach(static_cast<C*>(raw));
    if constexpr (std::is_same_v<T, C>) {
        return base;
    } else {
        service_ptr_t<T> ext = base.template query<T>();
        if (!ext) throw exception_service_extension_not_found();
        return ext;
    }
}

// Enumerates every implementation of T's service class, by index: create 0, 1, ... until
// creation fails. Implementations that do not answer T are passed over.
template <class T>
class service_enum_t {
public:
    service_enum_t() {
        if (core_api* core = get_core()) cls_ = core->find_service_class(T::service_class_t::class_guid);
    }
    bool next(service_ptr_t<T>& out) {
        core_api* core = get_core();
        while (cls_ && core) {
            service_base* raw = nullptr;
            if (!core->create_service(cls_, index_++, raw) || !raw) return false;
            service_ptr_t<service_base> base;
            base.attach(raw);
            out = base.template query<T>();
            if (out) return true;
        }
        return false;
    }

private:
    service_class_ref cls_ = nullptr;
    size_t index_ = 0;
};

}  // namespace orvex
