#include "orvex/core/track_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "orvex/core/track.h"

namespace orvex::core {

namespace {

constexpr char magic[8] = {'O', 'R', 'V', 'X', 'L', 'I', 'B', '\x02'};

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

std::string TrackImage::write(const TrackStore& store, const SourceStamp& stamp) {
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
    std::string body;
    body.append(stamp.path);
    for (const auto& name : names) {
        put(body, uint32_t(name.size()));
        body.append(name);
    }
    body.append(schemas);
    // The texts in the order of the fields that first use them, field by field: a run that
    // reads a few fields then pages in only their texts. Where every track has the same
    // fields, the value table goes field by field too, for the same reason.
    const bool by_field = store.schemas_.size() == 1;
    std::string pool;
    std::vector<uint32_t> table(store.value_count_);
    {
        std::unordered_map<uint32_t, uint32_t> moved;
        size_t slots = 0;
        for (const auto& schema : store.schemas_) slots = std::max(slots, schema.ids.size());
        for (size_t slot = 0; slot < slots; ++slot) {
            for (size_t i = 0; i < store.count_; ++i) {
                const uint32_t schema =
                    store.schemas_.size() == 1 ? 0 : TrackStore::column<uint32_t>(store.schema_of_, i);
                if (slot >= store.schemas_[schema].ids.size()) continue;
                const size_t at =
                    store.by_field_ ? slot * store.count_ + i : size_t(store.tracks_[i].first_value_) + slot;
                const uint32_t old = store.value_offset(at);
                auto [it, added] = moved.emplace(old, uint32_t(pool.size()));
                if (added) pool.append(store.text(old), std::strlen(store.text(old)) + 1);
                table[by_field ? slot * store.count_ + i : at] = it->second;
            }
        }
    }
    body.append(pool);
    body.append(store.paths_text_, store.paths_size_);
    body.append(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(uint32_t));
    body.reserve(body.size() + store.count_ * track_bytes);
    const auto column = [&](const char* values, size_t width) { body.append(values, store.count_ * width); };
    column(store.schema_of_, 4);
    column(store.path_of_, 4);
    column(store.lengths_, 8);
    column(store.sizes_, 8);
    for (size_t i = 0; i < store.count_; ++i) put(body, store.tracks_[i].first_value_);

    Header h{};
    std::memcpy(h.magic, magic, sizeof magic);
    h.checksum = checksum(body);
    h.source_size = stamp.size;
    h.source_modified = stamp.modified;
    h.path_bytes = stamp.path.size();
    h.name_count = names.size();
    h.schema_count = store.schemas_.size();
    h.pool_bytes = pool.size();
    h.paths_bytes = store.paths_size_;
    h.value_count = store.value_count_;
    h.track_count = store.count_;
    std::string out;
    out.reserve(sizeof h + body.size());
    put(out, h);
    out.append(body);
    return out;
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
