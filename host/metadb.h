#pragma once
// Tracks of the host's media library and ordered lists of them.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "host/service.h"
#include "host/string_out.h"

namespace orvex {

class titleformat_object;
class titleformat_hook;

struct t_filestats {
    uint64_t size = 0;       // bytes
    uint64_t timestamp = 0;  // host-defined; 0 when unknown
};

// One track of the library. Identity is the object itself: two references are the same
// track when they point to the same object, and identities are ordered by address.
class metadb_handle : public service_base {
    ORVEX_SERVICE_CLASS(metadb_handle, "{6A1B7C3E-2F48-4D95-8E21-7C0D9A4B5E61}")
public:
    virtual const char* get_path() const = 0;
    // Length in seconds; 0 when unknown.
    virtual double get_length() const = 0;
    virtual t_filestats get_filestats() const = 0;
    // Value of metadata field `name` (case-insensitive), or null when absent.
    virtual const char* get_meta(const char* name) const = 0;
    // Formats the track with a compiled script. `hook` (may be null) is asked first for every
    // field and function. `filter` is reserved and must be null. Appends nothing and answers
    // false when the track's information is not available.
    virtual bool format_title(titleformat_hook* hook, string_out& out, const service_ptr_t<titleformat_object>& script,
                              void* filter) const = 0;
};

// An ordered list of track references; it may hold a track more than once. The layout is
// fixed (pointer, count, capacity) and the code is inline, so a list can be filled by the
// host and read by a component. Memory comes from the C runtime shared by all modules.
class metadb_handle_list {
public:
    metadb_handle_list() = default;
    metadb_handle_list(const metadb_handle_list& o) { append(o); }
    metadb_handle_list(metadb_handle_list&& o) noexcept
        : items_(std::exchange(o.items_, nullptr)), count_(std::exchange(o.count_, 0)), capacity_(std::exchange(o.capacity_, 0)) {}
    metadb_handle_list& operator=(const metadb_handle_list& o) {
        if (this != &o) {
            metadb_handle_list copy(o);
            swap(copy);
        }
        return *this;
    }
    metadb_handle_list& operator=(metadb_handle_list&& o) noexcept {
        metadb_handle_list moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~metadb_handle_list() {
        remove_all();
        std::free(items_);
    }

    size_t get_count() const { return count_; }
    size_t size() const { return count_; }
    bool is_empty() const { return count_ == 0; }
    metadb_handle* operator[](size_t i) const { return items_[i]; }
    metadb_handle* get_item(size_t i) const { return items_[i]; }
    metadb_handle* const* data() const { return items_; }
    metadb_handle* const* begin() const { return items_; }
    metadb_handle* const* end() const { return items_ + count_; }

    void reserve(size_t n) {
        if (n <= capacity_) return;
        void* p = std::realloc(items_, n * sizeof(metadb_handle*));
        if (!p) throw std::bad_alloc();
        items_ = static_cast<metadb_handle**>(p);
        capacity_ = n;
    }
    void add_item(metadb_handle* h) {
        if (count_ == capacity_) reserve(capacity_ ? capacity_ * 2 : 16);
        h->add_ref();
        items_[count_++] = h;
    }
    // `o` may be this list: its count is taken before anything is added.
    void append(const metadb_handle_list& o) {
        const size_t n = o.count_;
        reserve(count_ + n);
        for (size_t i = 0; i < n; ++i) add_item(o.items_[i]);
    }
    void remove_all() {
        for (size_t i = 0; i < count_; ++i) items_[i]->release();
        count_ = 0;
    }
    // Keeps the items whose flag is true, in order.
    void filter_mask(const bool* keep) {
        size_t w = 0;
        for (size_t i = 0; i < count_; ++i) {
            if (keep[i])
                items_[w++] = items_[i];
            else
                items_[i]->release();
        }
        count_ = w;
    }
    // Reorders by `order`: new item i is old item order[i] (a permutation of 0..count-1).
    template <class Index>
    void reorder(const Index* order) {
        metadb_handle** fresh = static_cast<metadb_handle**>(std::malloc((capacity_ ? capacity_ : 1) * sizeof(metadb_handle*)));
        if (!fresh) throw std::bad_alloc();
        for (size_t i = 0; i < count_; ++i) fresh[i] = items_[order[i]];
        std::free(items_);
        items_ = fresh;
    }
    void swap(metadb_handle_list& o) noexcept {
        std::swap(items_, o.items_);
        std::swap(count_, o.count_);
        std::swap(capacity_, o.capacity_);
    }

private:
    metadb_handle** items_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
};

}  // namespace orvex
