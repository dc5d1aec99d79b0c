#include "orvex/core/track_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvex/core/track.h"

namespace orvex::core {

namespace {

// Forms of an earlier layout may hold a path twice.
constexpr char magic[8] = {'O', 'R', 'V', 'X', 'L', 'I', 'B', '\x03'};

// Header fields in order, each little-endian as the machine writes it (x86 both ways).
struct Header {
    char magic[8];
    uint64_t checksum;  // of every byte after the header
    uint64_t source_size;
    int64_t source_modified;
    uint64_t path_bytes;
    uint64_t name_count;
    uint64_t schema_count;
    uint64_t pool_bytes;
    uint64_t paths_bytes;
    uint64_t value_count;
    uint64_t track_count;
};

static_assert(sizeof(Header) == TrackImage::header_bytes);

// Per track, in columns: schema, path offset, length, size, and last the first value index,
// which the tracks copy (so the part no longer read is the form's tail).
constexpr size_t track_bytes = 4 + 4 + 8 + 8 + 4;

}  // namespace

// Four independent lanes of multiply and rotate, so the checksum runs near memory speed.
uint64_t TrackImage::checksum(std::string_view bytes) { return checksum(bytes, {}); }

uint64_t TrackImage::checksum(std::string_view bytes, const Checked& checked) {
    uint64_t lanes[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    const auto mix = [](uint64_t h, uint64_t w) {
        h ^= w * 0x87C37B91114253D5ull;
        h = (h << 31 | h >> 33) * 0x4CF5AD432745937Full;
        return h;
    };
    // In parts of whole blocks, each handed to `checked` when done with.
    constexpr size_t part = size_t(4) << 20;
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n >= 32) {
        const size_t blocks = std::min(n, part) / 32 * 32;
        for (const char* end = p + blocks; p < end; p += 32) {
            for (int i = 0; i < 4; ++i) {
                uint64_t w;
                std::memcpy(&w, p + 8 * i, 8);
                lanes[i] = mix(lanes[i], w);
            }
        }
        n -= blocks;
        if (checked) checked(std::string_view(p - blocks, blocks));
    }
    // The last words and bytes (fewer than a block) each go into the hash.
    uint64_t h = lanes[0] ^ bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix(h, w);
    }
    uint64_t tail = 0;
    for (size_t i = 0; i < n; ++i) tail = tail << 8 | static_cast<unsigned char>(p[i]);
    h = mix(h, tail);
    for (int i = 1; i < 4; ++i) h = mix(h, lanes[i]);
    return h ^ h >> 29;
}

namespace {

template <class T>
void put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads from the bytes after the header; every read is checked against what is left.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    size_t left() const { return bytes_.size() - at_; }
    bool take(void* out, size_t n) {
        if (n > left()) return false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    template <class T>
    bool get(T& value) {
        return take(&value, sizeof value);
    }
    bool view(size_t n, std::string_view& out) {
        if (n > left()) return false;
        out = bytes_.substr(at_, n);
        at_ += n;
        return true;
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// Gives the store up unless reading succeeded.
struct StoreOwner {
    TrackStore* store;
    ~StoreOwner() {
        if (store) store->give_up();
    }
};

}  // namespace

namespace {

// Gathers small pieces into blocks for the output; large ones go through as they are.
class Parts {
public:
    explicit Parts(TrackImage::Output& out) : out_(out) { block_.reserve(limit); }
    void add(std::string_view bytes) {
        written_ += bytes.size();
        if (block_.size() + bytes.size() > limit) flush();
        if (bytes.size() >= limit)
            out_.put(bytes);
        else
            block_.append(bytes);
    }
    template <class T>
    void add_value(const T& value) {
        add(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
    }
    void flush() {
        if (!block_.empty()) out_.put(block_);
        block_.clear();
    }
    uint64_t written() const { return written_; }

private:
    static constexpr size_t limit = size_t(1) << 16;
    TrackImage::Output& out_;
    std::string block_;
    uint64_t written_ = 0;
};

// Texts of the store's pool by their old offset to their offset in the form, probed in one
// block of a power-of-two size kept at most three quarters full. Old offsets are below the
// pool's size, which is below UINT32_MAX.
class Moved {
public:
    // The new offset of `old`, or `fresh` when it is not there yet (then it is).
    uint32_t find_or_add(uint32_t old, uint32_t fresh, bool& added) {
        if ((count_ + 1) * 4 > keys_.size() * 3) grow();
        size_t i = slot(old, keys_.size() - 1);
        added = keys_[i] == empty;
        if (added) {
            keys_[i] = old;
            values_[i] = fresh;
            ++count_;
        }
        return values_[i];
    }
    // The new offset of a text added before.
    uint32_t find(uint32_t old) const { return values_[slot(old, keys_.size() - 1)]; }

private:
    static constexpr uint32_t empty = UINT32_MAX;
    size_t slot(uint32_t key, size_t mask) const {
        size_t i = size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (keys_[i] != empty && keys_[i] != key) i = (i + 1) & mask;
        return i;
    }
    void grow() {
        std::vector<uint32_t> keys(keys_.size() * 2, empty), values(keys.size());
        keys.swap(keys_);
        values.swap(values_);
        for (size_t j = 0; j < keys.size(); ++j) {
            if (keys[j] == empty) continue;
            const size_t i = slot(keys[j], keys_.size() - 1);
            keys_[i] = keys[j];
            values_[i] = values[j];
        }
    }
    std::vector<uint32_t> keys_ = std::vector<uint32_t>(1024, empty);
    std::vector<uint32_t> values_ = std::vector<uint32_t>(1024);
    size_t count_ = 0;
};

class StringOutput final : public TrackImage::Output {
public:
    explicit StringOutput(std::string& out) : out_(out) { out_.assign(TrackImage::header_bytes, '\0'); }
    void put(std::string_view part) override { out_.append(part); }
    std::string_view body(TrackImage::Checked&) override {
        return std::string_view(out_).substr(TrackImage::header_bytes);
    }
    void put_header(std::string_view header) override { out_.replace(0, header.size(), header); }

private:
    std::string& out_;
};

}  // namespace

std::string TrackImage::write(const TrackStore& store, const SourceStamp& stamp) {
    std::string form;
    StringOutput out(form);
    write(store, stamp, out);
    return form;
}

void TrackImage::write(const TrackStore& store, const SourceStamp& stamp, Output& out) {
    // The schemas by field name, the names numbered in order of first use.
    std::vector<std::string> names;
    std::unordered_map<field_id, uint32_t> name_of;
    std::string schemas;
    for (const auto& schema : store.schemas_) {
        put(schemas, uint32_t(schema.ids.size()));
        for (field_id id : schema.ids) {
            auto [it, added] = name_of.emplace(id, uint32_t(names.size()));
            if (added) names.push_back(FieldNames::name(id));
            put(schemas, it->second);
        }
    }
    Parts body(out);
    body.add(stamp.path);
    for (const auto& name : names) {
        body.add_value(uint32_t(name.size()));
        body.add(name);
    }
    body.add(schemas);
    // The texts in the order of the fields that first use them, field by field: a run that
    // reads a few fields then pages in only their texts. Where every track has the same
    // fields, the value table goes field by field too, for the same reason; otherwise track
    // by track, each track's values together.
    const bool by_field = store.schemas_.size() == 1;
    const auto schema_of = [&](size_t i) {
        return store.schemas_.size() == 1 ? 0 : TrackStore::column<uint32_t>(store.schema_of_, i);
    };
    const auto old_offset = [&](size_t i, size_t slot) {
        const size_t at =
            store.by_field_ ? slot * store.count_ + i : size_t(store.tracks_[i].first_value_) + slot;
        return store.value_offset(at);
    };
    Moved moved;
    const uint64_t pool_start = body.written();
    size_t slots = 0;
    for (const auto& schema : store.schemas_) slots = std::max(slots, schema.ids.size());
    for (size_t slot = 0; slot < slots; ++slot) {
        for (size_t i = 0; i < store.count_; ++i) {
            if (slot >= store.schemas_[schema_of(i)].ids.size()) continue;
            const uint32_t old = old_offset(i, slot);
            const uint64_t at = body.written() - pool_start;
            if (at >= UINT32_MAX) throw std::length_error("too much text for one library source");
            bool added = false;
            moved.find_or_add(old, uint32_t(at), added);
            if (added) body.add(std::string_view(store.text(old), std::strlen(store.text(old)) + 1));
        }
    }
    const uint64_t pool_bytes = body.written() - pool_start;
    body.add(std::string_view(store.paths_text_, store.paths_size_));
    uint64_t value_count = 0;
    std::vector<uint32_t> first_values;
    first_values.reserve(store.count_);
    if (by_field) {
        for (size_t slot = 0; slot < slots; ++slot)
            for (size_t i = 0; i < store.count_; ++i) body.add_value(moved.find(old_offset(i, slot)));
        value_count = uint64_t(slots) * store.count_;
        for (size_t i = 0; i < store.count_; ++i) first_values.push_back(uint32_t(i * slots));
    } else {
        for (size_t i = 0; i < store.count_; ++i) {
            first_values.push_back(uint32_t(value_count));
            const size_t fields = store.schemas_[schema_of(i)].ids.size();
            for (size_t slot = 0; slot < fields; ++slot) body.add_value(moved.find(old_offset(i, slot)));
            value_count += fields;
        }
    }
    const auto column = [&](const char* values, size_t width) {
        body.add(std::string_view(values, store.count_ * width));
    };
    column(store.schema_of_, 4);
    column(store.path_of_, 4);
    column(store.lengths_, 8);
    column(store.sizes_, 8);
    column(reinterpret_cast<const char*>(first_values.data()), 4);
    body.flush();

    Header h{};
    std::memcpy(h.magic, magic, sizeof magic);
    Checked checked;
    h.checksum = checksum(out.body(checked), checked);
    h.source_size = stamp.size;
    h.source_modified = stamp.modified;
    h.path_bytes = stamp.path.size();
    h.name_count = names.size();
    h.schema_count = store.schemas_.size();
    h.pool_bytes = pool_bytes;
    h.paths_bytes = store.paths_size_;
    h.value_count = value_count;
    h.track_count = store.count_;
    out.put_header(std::string_view(reinterpret_cast<const char*>(&h), sizeof h));
}

TrackStore* TrackImage::read(std::string_view bytes, const SourceStamp& stamp, std::shared_ptr<const void> backing,
                             std::string_view* unused, const Checked& checked) {
    Header h;
    if (bytes.size() < sizeof h) return nullptr;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, magic, sizeof magic) != 0) return nullptr;
    if (h.source_size != stamp.size || h.source_modified != stamp.modified) return nullptr;
    const std::string_view body = bytes.substr(sizeof h);
    if (checksum(body, checked) != h.checksum) return nullptr;

    Cursor in(body);
    std::string_view path;
    if (h.path_bytes != stamp.path.size() || !in.view(stamp.path.size(), path) || path != stamp.path) return nullptr;
    // Every name costs at least its length field, every schema its count: bounds before sizes.
    if (h.name_count > in.left() / 4) return nullptr;
    std::vector<field_id> ids_of_names;
    ids_of_names.reserve(size_t(h.name_count));
    for (uint64_t i = 0; i < h.name_count; ++i) {
        uint32_t length = 0;
        std::string_view name;
        if (!in.get(length) || !in.view(length, name)) return nullptr;
        ids_of_names.push_back(FieldNames::intern(name));
    }
    if (h.schema_count > in.left() / 4) return nullptr;
    if (h.pool_bytes > UINT32_MAX || h.paths_bytes > UINT32_MAX || h.value_count > UINT32_MAX ||
        h.track_count > in.left() / track_bytes)
        return nullptr;

    StoreOwner owner{TrackStore::make_finished()};
    TrackStore& store = *owner.store;
    try {
        for (uint64_t s = 0; s < h.schema_count; ++s) {
            uint32_t count = 0;
            if (!in.get(count) || count > in.left() / 4) return nullptr;
            std::vector<field_id> ids(count);
            for (uint32_t& id : ids) {
                uint32_t name = 0;
                if (!in.get(name) || name >= ids_of_names.size()) return nullptr;
                id = ids_of_names[name];
            }
            store.schemas_.push_back(TrackStore::make_schema(std::move(ids)));
        }
        // Everything is read where it lies, each offset checked as it is read; only the first
        // value index of each track is copied, into the track.
        std::string_view pool, paths, values;
        if (!in.view(size_t(h.pool_bytes), pool) || !in.view(size_t(h.paths_bytes), paths)) return nullptr;
        // Every offset inside a pool points before its final zero byte, so every text it starts ends.
        if (!pool.empty() && pool.back() != '\0') return nullptr;
        if (!paths.empty() && paths.back() != '\0') return nullptr;
        if (h.value_count > in.left() / 4 || !in.view(size_t(h.value_count) * 4, values)) return nullptr;
        if (h.track_count * track_bytes != in.left()) return nullptr;
        const size_t count = size_t(h.track_count);
        std::string_view schemas, path_offsets, lengths, sizes, first_values;
        in.view(count * 4, schemas);
        in.view(count * 4, path_offsets);
        in.view(count * 8, lengths);
        in.view(count * 8, sizes);
        in.view(count * 4, first_values);
        store.pool_text_ = pool.data();
        store.pool_size_ = pool.size();
        store.paths_text_ = paths.data();
        store.paths_size_ = paths.size();
        store.value_table_ = values.data();
        store.value_count_ = size_t(h.value_count);
        store.by_field_ = store.schemas_.size() == 1;
        store.schema_of_ = schemas.data();
        store.path_of_ = path_offsets.data();
        store.lengths_ = lengths.data();
        store.sizes_ = sizes.data();

        store.tracks_ = static_cast<Track*>(::operator new(sizeof(Track) * (count ? count : 1)));
        for (size_t i = 0; i < count; ++i) {
            new (store.tracks_ + i) Track(&store, TrackStore::column<uint32_t>(first_values.data(), i));
            ++store.count_;
        }
        store.backing_ = std::move(backing);
        if (unused) *unused = first_values;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    return std::exchange(owner.store, nullptr);
}

}  // namespace orvex::core
