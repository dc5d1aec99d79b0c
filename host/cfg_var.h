#pragma once
// Persisted settings keyed by GUID, and the module's configuration stream:
// for each setting its GUID (16 bytes, stored order), the entry's byte count (u32 LE) and
// the entry's bytes. Reading stops when fewer than 16 bytes arrive; each entry is read
// through a view limited to its byte count, and whatever a setting leaves unread, or an
// entry no setting claims, is skipped.
#include <cstdint>
#include <string>
#include <vector>

#include "host/guid.h"
#include "host/streams.h"

namespace orvex {

class cfg_var {
public:
    const guid& get_guid() const { return guid_; }
    cfg_var* get_next() const { return next_; }
    static cfg_var* list_head() { return head_; }

    virtual void get_data_raw(stream_writer& out, abort_callback& abort) = 0;
    // `in` is limited to the stored entry; `size` is its byte count.
    virtual void set_data_raw(stream_reader& in, size_t size, abort_callback& abort) = 0;

    static void config_write_all(stream_writer& out, abort_callback& abort);
    // An error a setting raises (a corrupt pool list, say) passes to the caller after the
    // rest of the stream has been read: the settings of the other entries keep what they read.
    static void config_read_all(stream_reader& in, abort_callback& abort);

protected:
    explicit cfg_var(const guid& id) : guid_(id), next_(head_) { head_ = this; }
    ~cfg_var() = default;
    cfg_var(const cfg_var&) = delete;
    cfg_var& operator=(const cfg_var&) = delete;

private:
    guid guid_;
    cfg_var* next_;
    static constinit inline cfg_var* head_ = nullptr;
};

// An integer stored as its little-endian bytes. A failed read keeps the value.
template <class T>
class cfg_int_t final : public cfg_var {
public:
    cfg_int_t(const guid& id, T def) : cfg_var(id), value_(def) {}
    operator T() const { return value_; }
    T get() const { return value_; }
    cfg_int_t& operator=(T v) {
        value_ = v;
        return *this;
    }
    void get_data_raw(stream_writer& out, abort_callback& abort) override { out.write_lendian<T>(value_, abort); }
    void set_data_raw(stream_reader& in, size_t, abort_callback& abort) override {
        uint8_t b[sizeof(T)];
        if (in.read(b, sizeof b, abort) != sizeof b) return;
        using U = std::make_unsigned_t<T>;
        U v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v = U(v | U(U(b[i]) << (8 * i)));
        value_ = T(v);
    }

private:
    T value_;
};

// UTF-8 text stored as its bytes alone; reading takes every byte of the entry.
class cfg_string final : public cfg_var {
public:
    cfg_string(const guid& id, const char* def) : cfg_var(id), value_(def) {}
    const std::string& get() const { return value_; }
    const char* c_str() const { return value_.c_str(); }
    bool is_empty() const { return value_.empty(); }
    cfg_string& operator=(std::string v) {
        value_ = std::move(v);
        return *this;
    }
    void get_data_raw(stream_writer& out, abort_callback& abort) override;
    void set_data_raw(stream_reader& in, size_t size, abort_callback& abort) override;

private:
    std::string value_;
};

// A list of records: a u32 LE count, then each record back to back. T needs
//   void write_object(stream_writer&, const T&, abort_callback&)
//   void read_object(stream_reader&, T&, abort_callback&)     (may throw exception_io_data)
// found by argument-dependent lookup. A failed read leaves the list empty and rethrows.
template <class T>
class cfg_objList final : public cfg_var {
public:
    explicit cfg_objList(const guid& id) : cfg_var(id) {}
    size_t get_count() const { return items_.size(); }
    const T& operator[](size_t i) const { return items_[i]; }
    const std::vector<T>& items() const { return items_; }
    void remove_all() { items_.clear(); }
    void add_item(const T& item) { items_.push_back(item); }
    // Safe when `items` is this list's own items().
    void set_items(const std::vector<T>& items) {
        if (&items != &items_) items_ = items;
    }

    void get_data_raw(stream_writer& out, abort_callback& abort) override {
        out.write_lendian<uint32_t>(uint32_t(items_.size()), abort);
        for (const T& t : items_) write_object(out, t, abort);
    }
    void set_data_raw(stream_reader& in, size_t, abort_callback& abort) override {
        items_.clear();
        try {
            uint32_t count = in.read_lendian<uint32_t>(abort);
            // Records are read one by one into new default records, so an absurd count
            // fails at the end of the data rather than allocating it up front.
            for (uint32_t i = 0; i < count; ++i) {
                items_.emplace_back();
                read_object(in, items_.back(), abort);
            }
        } catch (...) {
            items_.clear();
            throw;
        }
    }

private:
    std::vector<T> items_;
};

}  // namespace orvex
