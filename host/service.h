#pragma once
// Reference-counted service objects: every host object and every service a component
// implements starts with release, add_ref and query (by GUID).
//
// Interfaces declare themselves with one of two macros:
//   ORVEX_SERVICE_CLASS(name, "{guid}")          a root service class (looked up by this GUID)
//   ORVEX_EXTENSION(name, parent, "{guid}")      an extension reached by query from its parent
// Concrete objects are wrapped by service_impl_t<T> (freed with the last reference) or
// service_impl_single_t<T> (static singletons whose counting does nothing).
#include <atomic>
#include <utility>

#include "host/guid.h"

namespace orvex {

class service_base {
public:
    static constexpr guid class_guid = make_guid("{5B9A2C10-7E4F-4D21-9C3A-0F6B1E2D3C40}");
    using service_class_t = service_base;

    // Returns the count after the call (0 means the object is gone; singletons answer 1).
    virtual int release() noexcept = 0;
    virtual int add_ref() noexcept = 0;
    // The object itself as the interface `id`, with one reference added, or null.
    virtual service_base* query(const guid& id) noexcept {
        if (id == class_guid) {
            add_ref();
            return this;
        }
        return nullptr;
    }

protected:
    service_base() = default;
    ~service_base() = default;
    service_base(const service_base&) = default;
    service_base& operator=(const service_base&) = default;
};

#define ORVEX_QUERY_CHAIN(PARENT)                                   \
    ::orvex::service_base* query(const ::orvex::guid& id) noexcept override { \
        if (id == class_guid) {                                     \
            this->add_ref();                                        \
            return this;                                            \
        }                                                           \
        return PARENT::query(id);                                   \
    }

#define ORVEX_SERVICE_CLASS(NAME, GUIDTEXT)                                   \
public:                                                                       \
    static constexpr ::orvex::guid class_guid = ::orvex::make_guid(GUIDTEXT); \
    using service_class_t = NAME;                                             \
    using parent_t = ::orvex::service_base;                                   \
    ORVEX_QUERY_CHAIN(::orvex::service_base)

#define ORVEX_EXTENSION(NAME, PARENT, GUIDTEXT)                               \
public:                                                                       \
    static constexpr ::orvex::guid class_guid = ::orvex::make_guid(GUIDTEXT); \
    using service_class_t = typename PARENT::service_class_t;                 \
    using parent_t = PARENT;                                                  \
    ORVEX_QUERY_CHAIN(PARENT)

// Intrusive reference-counting pointer. One pointer wide, so it may appear in host signatures.
template <class T>
class service_ptr_t {
public:
    service_ptr_t() noexcept = default;
    service_ptr_t(std::nullptr_t) noexcept {}
    // Adds a reference (the pointer keeps its own).
    service_ptr_t(T* p) noexcept : p_(p) {
        if (p_) p_->add_ref();
    }
    service_ptr_t(const service_ptr_t& o) noexcept : service_ptr_t(o.p_) {}
    service_ptr_t(service_ptr_t&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    service_ptr_t(const service_ptr_t<U>& o) noexcept : service_ptr_t(static_cast<T*>(o.get_ptr())) {}
    ~service_ptr_t() { release(); }

    service_ptr_t& operator=(const service_ptr_t& o) noexcept {
        service_ptr_t(o).swap(*this);
        return *this;
    }
    service_ptr_t& operator=(service_ptr_t&& o) noexcept {
        service_ptr_t(std::move(o)).swap(*this);
        return *this;
    }
    service_ptr_t& operator=(T* p) noexcept {
        service_ptr_t(p).swap(*this);
        return *this;
    }
    service_ptr_t& operator=(std::nullptr_t) noexcept {
        release();
        return *this;
    }

    // Takes over a reference the caller already owns.
    void attach(T* p) noexcept {
        release();
        p_ = p;
    }
    // Gives up the reference without releasing it.
    [[nodiscard]] T* detach() noexcept { return std::exchange(p_, nullptr); }
    void release() noexcept {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }
    void swap(service_ptr_t& o) noexcept { std::swap(p_, o.p_); }

    T* get_ptr() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    bool is_valid() const noexcept { return p_ != nullptr; }
    bool is_empty() const noexcept { return p_ == nullptr; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // The object as interface U, or an empty pointer when it does not answer U's GUID.
    template <class U>
    service_ptr_t<U> query() const noexcept {
        service_ptr_t<U> out;
        if (p_) out.attach(static_cast<U*>(p_->query(U::class_guid)));
        return out;
    }

    friend bool operator==(const service_ptr_t& a, const service_ptr_t& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

// A heap object freed with its last reference. Created with a count of 0.
template <class T>
class service_impl_t final : public T {
public:
    template <class... A>
    explicit service_impl_t(A&&... a) : T(std::forward<A>(a)...) {}
    int add_ref() noexcept override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    int release() noexcept override {
        int left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<int> refs_{0};
};

// A static singleton: counting does nothing.
template <class T>
class service_impl_single_t final : public T {
public:
    template <class... A>
    explicit service_impl_single_t(A&&... a) : T(std::forward<A>(a)...) {}
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
};

// Makes a new reference-counted object and hands back the first reference.
template <class T, class... A>
service_ptr_t<T> make_service(A&&... a) {
    return service_ptr_t<T>(new service_impl_t<T>(std::forward<A>(a)...));
}

}  // namespace orvex
