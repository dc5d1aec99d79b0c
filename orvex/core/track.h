#pragma once
// The host's tracks, kept in stores: one store per loaded catalogue or folder holds the
// tracks in one array (so their identity order is the order they were added), their paths
// and the distinct field values (albums, artists and genres repeat, so each is stored once)
// in one text pool, and per track the offsets of its values in a table laid out by its
// schema (the ordered field names of its source), which gives any field in constant time.
//
// Ownership: the library owns a store and lists its tracks without counting references. A
// track's reference count counts only what others hold, so taking and dropping a reference is
// one atomic step. A track with references counts as a live host object (counted when the
// host's live objects are asked for, by a pass over the stores). When the owner gives a store
// up while some of its tracks are still referenced, the store lives on until the last of
// those references goes; a reference a component forgot to release therefore still shows up
// in the host's accounting after the library has gone. Owners give stores up on the thread
// that releases tracks (the main thread).
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/metadb.h"
#include "orvex/core/field_names.h"

namespace orvex::core {

class TrackStore;

class Track final : public metadb_handle {
public:
    using Meta = std::vector<std::pair<std::string, std::string>>;

    // A track in a store of its own, freed with its last reference. Field names are
    // case-insensitive; of fields named twice the first value is kept.
    static service_ptr_t<Track> make(std::string_view path, double length_seconds, uint64_t file_size,
                                     const Meta& meta);

    // The host's own track behind a handle, or null for another implementation.
    static const Track* of(const metadb_handle* handle) noexcept {
        return handle && typeid(*handle) == typeid(Track) ? static_cast<const Track*>(handle) : nullptr;
    }

    int add_ref() noexcept override;
    int release() noexcept override;
    const char* get_path() const override;
    double get_length() const override;
    t_filestats get_filestats() const override;
    const char* get_meta(const char* name) const override;
    // Replaces `out` with the script's value; a hook is asked first for every field and
    // function. False (and `out` untouched) for a script that this host did not compile.
    bool format_title(titleformat_hook* hook, string_out& out, const service_ptr_t<titleformat_object>& script,
                      void* filter) const override;

    // The value of a field by id, or null when the track has no such field.
    const char* meta_value(field_id id) const;
    // Every field the track has, by its lower-case name, in its source's order.
    Meta meta() const;
    uint64_t file_size() const;

    // From now on the track shows the fields of `newer`, a track of another store read again
    // for the same file, and keeps its identity: whoever holds it sees the fresh fields.
    // `newer`'s store lives at least as long as this track's.
    void refresh(const Track& newer);

private:
    friend class TrackStore;
    friend class TrackImage;
    // A million tracks are open at once: a track holds only what every field read needs, the
    // rest is read from its store's columns by the track's index.
    Track(TrackStore* store, uint32_t first_value) : store_(store), row_(this), first_value_(first_value) {}
    ~Track() = default;
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;
    size_t index() const;
    // The track whose row of its store this one shows.
    const Track& row() const { return *row_.load(std::memory_order_acquire); }

    TrackStore* store_;
    std::atomic<int> refs_{0};
    // Itself, or the track of a later read of the same file (refresh()).
    std::atomic<const Track*> row_;
    uint32_t first_value_;  // index of the track's first value offset in the store's table
};

// Made by one thread, which adds every track and then calls finish(); only then are the
// tracks handed out. Values are offsets in one text pool, so a store holds at most 4 GiB
// of text.
class TrackStore {
public:
    using Meta = Track::Meta;

    // The maker owns the new store until it calls give_up().
    explicit TrackStore(size_t expected_text_bytes = 0);
    TrackStore(const TrackStore&) = delete;
    TrackStore& operator=(const TrackStore&) = delete;

    // Adds a track; answers its index. A path added before (orvex/core/path_key.h) is one
    // track: the later row replaces its fields and its index is answered. Throws
    // exception_io_data when the pool is full.
    size_t add(std::string_view path, double length_seconds, uint64_t file_size, const Meta& meta);
    // Makes the tracks; nothing can be added afterwards.
    void finish();

    size_t size() const { return count_; }
    Track* track(size_t index) const { return tracks_ + index; }

    void reserve(size_t tracks);
    // The owner lets go: the store is freed now, or when its last referenced track is released.
    void give_up() noexcept;

    // Tracks of every store that someone holds a reference to.
    static long referenced_tracks() noexcept;
    // Changes whenever a store is freed or a track refreshed: what was kept by the address of
    // a track or of its texts is stale once it changed, as a new store may take the same
    // addresses and a refreshed track shows other texts.
    static uint64_t generation() noexcept;
    // Whether tracks of other stores show rows of this one (Track::refresh).
    bool shown() const noexcept { return shown_.load(std::memory_order_relaxed) > 0; }

private:
    friend class Track;
    friend class TrackImage;
    ~TrackStore();

    struct Schema {
        std::vector<field_id> ids;
        std::vector<uint16_t> slot_of;  // by field id; none for a field the schema lacks
    };
    static constexpr uint16_t none = UINT16_MAX;
    struct Row {
        uint32_t schema, path, first_value;
        double length;
        uint64_t size;
    };
    // A value of a column at a track's index; a kept form's columns may lie unaligned.
    template <class T>
    static T column(const char* values, size_t index) {
        T value;
        std::memcpy(&value, values + index * sizeof value, sizeof value);
        return value;
    }
    struct Building;

    // A store to be filled by TrackImage directly, with nothing to build.
    static TrackStore* make_finished();
    // Throws exception_io_data for a schema of more fields than a slot can number.
    static Schema make_schema(std::vector<field_id> ids);
    const char* text(uint32_t offset) const { return pool_text_ + offset; }
    uint32_t value_offset(size_t index) const {
        uint32_t offset;
        std::memcpy(&offset, value_table_ + index * sizeof offset, sizeof offset);
        return offset;
    }
    // Appends `text` and a zero byte to `pool`; answers its offset.
    static uint32_t store_text(std::vector<char>& pool, std::string_view text);
    uint32_t intern(std::string_view text);
    uint32_t schema_for(const Meta& meta, std::vector<const std::string*>& values);
    const char* value(const Track& track, field_id id) const;
    Meta meta(const Track& track) const;
    const char* path(size_t index) const;
    double length(size_t index) const;
    uint64_t size(size_t index) const { return column<uint64_t>(sizes_, index); }

    // The distinct values, packed together so that the values a filter compares stay in the
    // cache; the paths (mostly unique) apart from them. Filled while building.
    std::vector<char> pool_;
    std::vector<char> paths_;
    std::vector<uint32_t> values_;
    // What a finished store reads: its own vectors above, or the bytes of a kept form that
    // `backing_` keeps alive as long as the store. The value table may lie unaligned there.
    const char* pool_text_ = nullptr;
    const char* paths_text_ = nullptr;
    const char* value_table_ = nullptr;
    size_t pool_size_ = 0, paths_size_ = 0, value_count_ = 0;
    // The value table of a kept form whose tracks all have the same fields goes field by
    // field (a field's values of every track in turn), not track by track.
    bool by_field_ = false;
    // Per track by index: the schema (read only where there is more than one), the offset of
    // its path, its length and its size. A kept form's offsets are checked as they are read.
    const char* schema_of_ = nullptr;
    const char* path_of_ = nullptr;
    const char* lengths_ = nullptr;
    const char* sizes_ = nullptr;
    std::vector<uint32_t> own_schemas_, own_paths_;
    std::vector<double> own_lengths_;
    std::vector<uint64_t> own_sizes_;
    std::shared_ptr<const void> backing_;
    std::vector<Schema> schemas_;
    std::unique_ptr<Building> building_;
    Track* tracks_ = nullptr;
    size_t count_ = 0;
    // After give_up(): the tracks still referenced; the store goes with the last of them.
    std::atomic<bool> orphaned_{false};
    std::atomic<long> orphan_tracks_{0};
    // Tracks of other stores that show a row of this one; each keeps the store as a
    // referenced track does.
    std::atomic<long> shown_{0};
    void track_released() noexcept;
    void unshow() noexcept;
};

}  // namespace orvex::core
