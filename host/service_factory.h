#pragma once
// The module's static list of service factories. Each factory is a static object that links
// itself into the list when constructed; the head is constant-initialised, so registration
// order across translation units does not matter. Libraries holding factories must be
// linked as OBJECT libraries so the linker keeps the registrars.
#include "host/service.h"

namespace orvex {

class service_factory_base {
public:
    const guid& get_class_guid() const { return class_guid_; }
    service_factory_base* get_next() const { return next_; }
    // A new reference to an implementation of the class.
    virtual void instance_create(service_base*& out) = 0;

    static service_factory_base* list_head() { return head_; }

protected:
    explicit service_factory_base(const guid& cls) : class_guid_(cls), next_(head_) { head_ = this; }
    ~service_factory_base() = default;

private:
    guid class_guid_;
    service_factory_base* next_;
    static constinit inline service_factory_base* head_ = nullptr;
};

// One static instance of T for the life of the module.
template <class T>
class service_factory_single_t final : public service_factory_base {
public:
    template <class... A>
    explicit service_factory_single_t(A&&... a)
        : service_factory_base(T::service_class_t::class_guid), instance_(std::forward<A>(a)...) {}
    void instance_create(service_base*& out) override {
        out = static_cast<typename T::service_class_t*>(&instance_);
        out->add_ref();
    }
    T& get_static_instance() { return instance_; }

private:
    service_impl_single_t<T> instance_;
};

// A new reference-counted T per creation.
template <class T>
class service_factory_t final : public service_factory_base {
public:
    service_factory_t() : service_factory_base(T::service_class_t::class_guid) {}
    void instance_create(service_base*& out) override {
        out = static_cast<typename T::service_class_t*>(new service_impl_t<T>());
        out->add_ref();
    }
};

}  // namespace orvex
