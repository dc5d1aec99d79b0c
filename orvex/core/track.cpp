/*
 * Stores tracks in bulk. A TrackStore collects rows while building, keeping each distinct value
 * text once in a pool and letting a repeated path replace its row; finish then lays the rows out
 * as Track objects and column arrays that all lookups read. The order is add for each row,
 * optionally after reserve, then finish, after which the building state is gone. Tracks are
 * counted one by one but freed with their store: give_up hands the store to its referenced tracks
 * and to other stores' tracks showing its rows, and the last of these deletes it. A registry of
 * all live stores counts referenced tracks, and a generation counter changes when a store dies or
 * a track is refreshed.
 */
#include "orvex/core/track.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <unordered_set>

#include "host/exceptions.h"
#include "orvex/core/path_key.h"
#include "orvex/core/titleformat_compiler.h"

namespace orvex::core {

// What only building needs: the index of the interned texts, the schemas seen, the rows.
struct TrackStore::Building {
    // The interned texts by hash: their offsets in the pool, with linear probing in a table
    // of a power-of-two size kept at most three quarters full. One block, not a node per text.
    static constexpr uint32_t empty = UINT32_MAX;
    // 1024 slots, a power of two, so hash & (size - 1) picks a slot.
    std::vector<uint32_t> interned = std::vector<uint32_t>(1024, empty);
    size_t interned_count = 0;
    // Each distinct ordered list of field ids maps to its index in schemas_, so rows with the same
    // fields share one schema.
    std::map<std::vector<field_id>, uint32_t> schema_index;
    // Rows of one source name their fields alike: the names and the schema of the previous
    // row are tried first.
    std::vector<std::pair<std::string, field_id>> names;
    // The current row's field ids, reused between rows to avoid allocating.
    std::vector<field_id> ids;
    uint32_t last_schema = UINT32_MAX;
    std::vector<Row> rows;
    // The rows by path hash, probed like the texts: a path met again replaces its row.
    std::vector<uint32_t> path_rows = std::vector<uint32_t>(1024, empty);
};

namespace {

// Every store alive, for the count of referenced tracks. Deliberately immortal.
struct Stores {
    // Guards all; changes is atomic and read without it.
    std::mutex lock;
    std::unordered_set<const TrackStore*> all;
    std::atomic<uint64_t> changes{0};
};

Stores& stores() {
    // Allocated once and never freed, so a store destroyed during static destruction can still
    // unregister.
    static Stores* s = new Stores;
    return *s;
}

}  // namespace

// Registers the store so referenced_tracks sees it; it starts in building state.
TrackStore::TrackStore(size_t expected_text_bytes) : building_(std::make_unique<Building>()) {
    paths_.reserve(expected_text_bytes);
    std::lock_guard guard(stores().lock);
    stores().all.insert(this);
}

TrackStore::~TrackStore() {
    {
        std::lock_guard guard(stores().lock);
        stores().all.erase(this);
    }
    // generation() changes whenever a store is destroyed.
    stores().changes.fetch_add(1, std::memory_order_release);
    for (size_t i = 0; i < count_; ++i) {
        const Track* row = tracks_[i].row_.load(std::memory_order_relaxed);
        // A track refreshed to another store's row holds that store's shown count; it is returned
        // here.
        if (row != tracks_ + i) row->store_->unshow();
        // The Tracks were placed into raw memory, so each is destroyed by hand before the block is
        // freed.
        tracks_[i].~Track();
    }
    ::operator delete(tracks_);
}

TrackStore* TrackStore::make_finished() {
    auto* store = new TrackStore(0);
    // Drops the building state at once, so add, reserve and intern must not be called on this
    // store.
    store->building_.reset();
    return store;
}

void TrackStore::reserve(size_t tracks) {
    auto& rows = building_->rows;
    // The value table grows like the rows: sized once from those so far, it is not copied
    // at every doubling, which leaves the freed copies behind in the heap.
    // The paths too: a catalogue's paths are most of its bytes, and reserving for the whole
    // file would ask for more than a 32-bit process can have at once.
    if (!rows.empty() && tracks > rows.size()) {
        // With 1 000 rows holding 8 000 value entries and 20 000 tracks expected, 160 000 entries
        // are reserved; nothing is scaled before the first row.
        const double scale = double(tracks) / double(rows.size());
        values_.reserve(size_t(double(values_.size()) * scale));
        paths_.reserve(size_t(double(paths_.size()) * scale));
    }
    rows.reserve(tracks);
}

// Called by the owner in place of delete: when no track is referenced and no other store's track
// shows a row here, the store is deleted now; otherwise the number of holders is recorded and the
// last one deletes it.
void TrackStore::give_up() noexcept {
    long held = shown_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count_; ++i) held += tracks_[i].refs_.load(std::memory_order_relaxed) > 0;
    if (held == 0) {
        delete this;
        return;
    }
    // The count is written before orphaned_ is released, so a thread that sees orphaned_ also sees
    // the count.
    orphan_tracks_.store(held, std::memory_order_relaxed);
    orphaned_.store(true, std::memory_order_release);
}

// Counts down only after give_up; the holder that takes the count from 1 to 0 deletes the store.
void TrackStore::track_released() noexcept {
    if (orphaned_.load(std::memory_order_acquire) && orphan_tracks_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Before give_up a shown row is counted in shown_; afterwards give_up has added it to the orphan
// count, so it counts down there.
void TrackStore::unshow() noexcept {
    if (orphaned_.load(std::memory_order_acquire))
        track_released();
    else
        shown_.fetch_sub(1, std::memory_order_relaxed);
}

// Counts tracks with at least one reference in every live store, under the registry lock so no
// store is destroyed during the count.
long TrackStore::referenced_tracks() noexcept {
    std::lock_guard guard(stores().lock);
    long held = 0;
    for (const TrackStore* store : stores().all)
        for (size_t i = 0; i < store->count_; ++i) held += store->tracks_[i].refs_.load(std::memory_order_relaxed) > 0;
    return held;
}

uint64_t TrackStore::generation() noexcept { return stores().changes.load(std::memory_order_acquire); }

uint32_t TrackStore::store_text(std::vector<char>& pool, std::string_view text) {
    const size_t at = pool.size();
    // Offsets are 32-bit, so a pool that would pass the uint32 maximum throws before anything is
    // appended.
    if (at + text.size() + 1 > std::numeric_limits<uint32_t>::max())
        throw exception_io_data("too much text for one library source");
    pool.insert(pool.end(), text.begin(), text.end());
    // The zero byte ends the text, so an offset alone is enough to read it back.
    pool.push_back('\0');
    return uint32_t(at);
}

uint32_t TrackStore::intern(std::string_view text) {
    Building& b = *building_;
    const auto hash = [](std::string_view s) { return std::hash<std::string_view>()(s); };
    // Doubles before inserting to stay at most three quarters full: with 1024 slots the table
    // grows when the 769th distinct text arrives.
    if ((b.interned_count + 1) * 4 > b.interned.size() * 3) {
        std::vector<uint32_t> larger(b.interned.size() * 2, Building::empty);
        const size_t mask = larger.size() - 1;
        for (uint32_t at : b.interned) {
            if (at == Building::empty) continue;
            // Rehashes from the pooled copy each offset points at.
            size_t i = hash(pool_.data() + at) & mask;
            while (larger[i] != Building::empty) i = (i + 1) & mask;
            larger[i] = at;
        }
        b.interned.swap(larger);
    }
    const size_t mask = b.interned.size() - 1;
    size_t i = hash(text) & mask;
    for (; b.interned[i] != Building::empty; i = (i + 1) & mask)
        if (text == std::string_view(pool_.data() + b.interned[i])) return b.interned[i];
    // The probe stopped on an empty slot, which becomes the new text's slot.
    const uint32_t at = store_text(pool_, text);
    b.interned[i] = at;
    ++b.interned_count;
    return at;
}

uint32_t TrackStore::schema_for(const Meta& meta, std::vector<const std::string*>& values) {
    Building& b = *building_;
    b.ids.clear();
    values.clear();
    for (size_t i = 0; i < meta.size(); ++i) {
        const auto& [name, value] = meta[i];
        // names caches the name at each position: when row i names its field as the previous row
        // did, FieldNames::intern is skipped.
        if (i == b.names.size()) b.names.emplace_back(name, FieldNames::intern(name));
        if (b.names[i].first != name) b.names[i] = {name, FieldNames::intern(name)};
        const field_id id = b.names[i].second;
        bool seen = false;
        // A field repeated within one row keeps only its first value.
        for (field_id other : b.ids) seen = seen || other == id;
        if (seen) continue;
        b.ids.push_back(id);
        // Pointers into meta, read by add before meta can change.
        values.push_back(&value);
    }
    // The previous row's schema is tried first, which saves the map lookup when consecutive rows
    // share their fields.
    if (b.last_schema != UINT32_MAX && schemas_[b.last_schema].ids == b.ids) return b.last_schema;
    auto [it, added] = b.schema_index.emplace(b.ids, uint32_t(schemas_.size()));
    if (added) schemas_.push_back(make_schema(b.ids));
    b.last_schema = it->second;
    return it->second;
}

TrackStore::Schema TrackStore::make_schema(std::vector<field_id> ids) {
    // Slot numbers must stay below none, the marker for an absent field.
    if (ids.size() >= none) throw exception_io_data("too many fields in one track");
    Schema s;
    s.ids = std::move(ids);
    for (size_t slot = 0; slot < s.ids.size(); ++slot) {
        // slot_of is indexed by field id and grows to the largest id: ids {5, 2} give slot_of of
        // size 6 with slot_of[5] = 0 and slot_of[2] = 1.
        if (s.ids[slot] >= s.slot_of.size()) s.slot_of.resize(s.ids[slot] + 1, none);
        if (s.slot_of[s.ids[slot]] == none) s.slot_of[s.ids[slot]] = uint16_t(slot);
    }
    return s;
}

size_t TrackStore::add(std::string_view path, double length_seconds, uint64_t file_size, const Meta& meta) {
    // Reused between calls on the same thread to avoid allocating per row.
    thread_local std::vector<const std::string*> values;
    Row row;
    row.schema = schema_for(meta, values);
    row.path = store_text(paths_, path);
    row.length = length_seconds;
    row.size = file_size;
    // The row's values are stored contiguously from first_value, in schema slot order.
    row.first_value = uint32_t(values_.size());
    for (const std::string* v : values) values_.push_back(intern(*v));
    Building& b = *building_;
    // Same growth rule as the text table, counted in rows.
    if ((b.rows.size() + 1) * 4 > b.path_rows.size() * 3) {
        std::vector<uint32_t> larger(b.path_rows.size() * 2, Building::empty);
        const size_t mask = larger.size() - 1;
        for (uint32_t at : b.path_rows) {
            if (at == Building::empty) continue;
            size_t i = path_hash(paths_.data() + b.rows[at].path) & mask;
            while (larger[i] != Building::empty) i = (i + 1) & mask;
            larger[i] = at;
        }
        b.path_rows.swap(larger);
    }
    const size_t mask = b.path_rows.size() - 1;
    size_t i = path_hash(path) & mask;
    for (; b.path_rows[i] != Building::empty; i = (i + 1) & mask) {
        const uint32_t at = b.path_rows[i];
        // The earlier row's texts stay behind unread; the form leaves them out.
        if (same_path(path, paths_.data() + b.rows[at].path)) {
            // The new row replaces the earlier one in place and keeps its index, so the track
            // count does not grow.
            b.rows[at] = row;
            return at;
        }
    }
    b.path_rows[i] = uint32_t(b.rows.size());
    b.rows.push_back(row);
    return b.rows.size() - 1;
}

void TrackStore::finish() {
    const auto& rows = building_->rows;
    // Raw memory for the Tracks, constructed below with placement new; room for one Track is asked
    // for even with no rows.
    tracks_ = static_cast<Track*>(::operator new(sizeof(Track) * (rows.empty() ? 1 : rows.size())));
    own_schemas_.reserve(rows.size());
    own_paths_.reserve(rows.size());
    own_lengths_.reserve(rows.size());
    own_sizes_.reserve(rows.size());
    for (const Row& r : rows) {
        new (tracks_ + count_) Track(this, r.first_value);
        own_schemas_.push_back(r.schema);
        own_paths_.push_back(r.path);
        own_lengths_.push_back(r.length);
        own_sizes_.push_back(r.size);
        ++count_;
    }
    building_.reset();
    // A copy to the exact size frees the larger block, which the heap may keep as a hole
    // that nothing else fills; a little slack costs less.
    const auto fit = [](auto& v) {
        if (v.capacity() - v.size() > v.capacity() / 8) v.shrink_to_fit();
    };
    fit(pool_);
    fit(paths_);
    fit(values_);
    // Lookups read through these raw pointers, so the vectors must not change after this point.
    pool_text_ = pool_.data();
    pool_size_ = pool_.size();
    paths_text_ = paths_.data();
    paths_size_ = paths_.size();
    value_table_ = reinterpret_cast<const char*>(values_.data());
    value_count_ = values_.size();
    schema_of_ = reinterpret_cast<const char*>(own_schemas_.data());
    path_of_ = reinterpret_cast<const char*>(own_paths_.data());
    lengths_ = reinterpret_cast<const char*>(own_lengths_.data());
    sizes_ = reinterpret_cast<const char*>(own_sizes_.data());
}

const char* TrackStore::value(const Track& track, field_id id) const {
    // With one schema every row uses it, and the schema column is not read.
    const uint32_t schema = schemas_.size() == 1 ? 0 : column<uint32_t>(schema_of_, track.index());
    if (schema >= schemas_.size()) return nullptr;
    const Schema& s = schemas_[schema];
    if (id >= s.slot_of.size() || s.slot_of[id] == none) return nullptr;
    // Two layouts: by field, all tracks' values for one slot are contiguous, at slot × count_ +
    // index; otherwise a track's values start at its first_value, so first_value 40 and slot 2
    // read entry 42.
    const size_t at =
        by_field_ ? size_t(s.slot_of[id]) * count_ + track.index() : size_t(track.first_value_) + s.slot_of[id];
    // An out-of-range schema, slot, entry or offset answers null.
    if (at >= value_count_) return nullptr;
    const uint32_t offset = value_offset(at);
    // The pool ends with a zero byte, so a text from any offset inside it ends there.
    return offset < pool_size_ ? text(offset) : nullptr;
}

TrackStore::Meta TrackStore::meta(const Track& track) const {
    Meta out;
    const uint32_t schema = schemas_.size() == 1 ? 0 : column<uint32_t>(schema_of_, track.index());
    if (schema >= schemas_.size()) return out;
    for (field_id id : schemas_[schema].ids)
        if (const char* v = value(track, id)) out.emplace_back(FieldNames::name(id), v);
    return out;
}

const char* TrackStore::path(size_t index) const {
    const uint32_t offset = column<uint32_t>(path_of_, index);
    // An offset past the paths answers an empty string.
    return offset < paths_size_ ? paths_text_ + offset : "";
}

double TrackStore::length(size_t index) const {
    const double length = column<double>(lengths_, index);
    // Negative, infinite or NaN lengths read as 0.
    return length >= 0 && std::isfinite(length) ? length : 0.0;
}

service_ptr_t<Track> Track::make(std::string_view path, double length_seconds, uint64_t file_size, const Meta& meta) {
    // One track's store; its path text is sized exactly.
    auto* store = new TrackStore(path.size() + 1);
    try {
        store->add(path, length_seconds, file_size, meta);
        store->finish();
    } catch (...) {
        // No track is referenced yet, so give_up deletes the store.
        store->give_up();
        throw;
    }
    service_ptr_t<Track> track(store->track(0));
    // The reference taken above keeps the store alive; it is freed when that track is released.
    store->give_up();
    return track;
}

int Track::add_ref() noexcept { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

int Track::release() noexcept {
    // acq_rel so the release that reaches 0 sees every earlier write before the store may be
    // deleted.
    const int left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) store_->track_released();
    return left;
}

// The Tracks sit in one array, so the pointer difference is the row index.
size_t Track::index() const { return size_t(this - store_->tracks_); }

void Track::refresh(const Track& newer) {
    const Track* was = row_.load(std::memory_order_relaxed);
    if (was == &newer) return;
    // The newer store's shown count rises before row_ points at it, so that store is not freed
    // while this track can reach it.
    newer.store_->shown_.fetch_add(1, std::memory_order_relaxed);
    row_.store(&newer, std::memory_order_release);
    // The store shown before loses one, unless this track was reading its own row.
    if (was != this) was->store_->unshow();
    stores().changes.fetch_add(1, std::memory_order_release);
}

const char* Track::get_path() const {
    // Read through row(), so a refreshed track reports the newer row's data.
    const Track& r = row();
    return r.store_->path(r.index());
}

double Track::get_length() const {
    const Track& r = row();
    return r.store_->length(r.index());
}

uint64_t Track::file_size() const {
    const Track& r = row();
    return r.store_->size(r.index());
}

t_filestats Track::get_filestats() const {
    t_filestats stats;
    stats.size = file_size();
    return stats;
}

const char* Track::meta_value(field_id id) const {
    const Track& r = row();
    return r.store_->value(r, id);
}

Track::Meta Track::meta() const { return store_->meta(*this); }

const char* Track::get_meta(const char* name) const {
    if (!name) return nullptr;
    // An unknown name answers null without touching the store.
    field_id id = FieldNames::find(name);
    return id == no_field ? nullptr : meta_value(id);
}

bool Track::format_title(titleformat_hook* hook, string_out& out, const service_ptr_t<titleformat_object>& script,
                         void*) const {
    const Script* compiled = script_of(script.get_ptr());
    // Answers false only when script_of finds no compiled Script.
    if (!compiled) return false;
    // One buffer per thread, reused across calls, then copied to out with set_string.
    thread_local std::string text;
    text.clear();
    compiled->evaluate(TrackView(*this), hook, text);
    out.set_string(text.data(), text.size());
    return true;
}

}  // namespace orvex::core
