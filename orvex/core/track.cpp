#include "orvex/core/track.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "orvex/core/titleformat_compiler.h"

namespace orvex::core {

namespace {

// The ordered field ids of a track. Tracks of one catalogue share one schema, which is
// interned for the life of the process (few distinct schemas exist).
struct Schema {
    std::vector<field_id> ids;
};

const Schema* intern_schema(std::vector<field_id>&& ids) {
    static std::mutex* lock = new std::mutex;
    static auto* schemas = new std::map<std::vector<field_id>, std::unique_ptr<Schema>>;
    std::lock_guard guard(*lock);
    auto it = schemas->find(ids);
    if (it != schemas->end()) return it->second.get();
    auto schema = std::make_unique<Schema>();
    schema->ids = ids;
    const Schema* raw = schema.get();
    schemas->emplace(std::move(ids), std::move(schema));
    return raw;
}

// The block starts with the schema pointer and a flags byte; length and file size follow
// only when they are not 0 (catalogues often have neither), then the strings.
constexpr size_t schema_at = 0;
constexpr size_t flags_at = schema_at + sizeof(const Schema*);
constexpr size_t numbers_at = flags_at + 1;
constexpr unsigned char has_length = 1;
constexpr unsigned char has_size = 2;

template <class T>
T read(const char* block, size_t at) {
    T value;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

unsigned char flags_of(const char* block) { return static_cast<unsigned char>(block[flags_at]); }

size_t size_at(const char* block) { return numbers_at + ((flags_of(block) & has_length) ? sizeof(double) : 0); }

size_t strings_at(const char* block) { return size_at(block) + ((flags_of(block) & has_size) ? sizeof(uint64_t) : 0); }

}  // namespace

Track::Track(std::string path, double length_seconds, uint64_t file_size,
             const std::vector<std::pair<std::string, std::string>>& meta) {
    std::vector<field_id> ids;
    std::vector<const std::string*> values;
    ids.reserve(meta.size());
    values.reserve(meta.size());
    unsigned char flags = (length_seconds != 0 ? has_length : 0) | (file_size != 0 ? has_size : 0);
    size_t header =
        numbers_at + ((flags & has_length) ? sizeof(double) : 0) + ((flags & has_size) ? sizeof(uint64_t) : 0);
    size_t bytes = header + path.size() + 1;
    for (const auto& [name, value] : meta) {
        field_id id = FieldNames::intern(name);
        bool seen = false;
        for (field_id other : ids) seen = seen || other == id;
        if (seen) continue;
        ids.push_back(id);
        values.push_back(&value);
        bytes += value.size() + 1;
    }
    const Schema* schema = intern_schema(std::move(ids));
    block_ = static_cast<char*>(std::malloc(bytes));
    if (!block_) throw std::bad_alloc();
    std::memcpy(block_ + schema_at, &schema, sizeof schema);
    block_[flags_at] = static_cast<char>(flags);
    char* w = block_ + numbers_at;
    if (flags & has_length) {
        std::memcpy(w, &length_seconds, sizeof length_seconds);
        w += sizeof length_seconds;
    }
    if (flags & has_size) {
        std::memcpy(w, &file_size, sizeof file_size);
        w += sizeof file_size;
    }
    std::memcpy(w, path.c_str(), path.size() + 1);
    w += path.size() + 1;
    for (const std::string* v : values) {
        std::memcpy(w, v->c_str(), v->size() + 1);
        w += v->size() + 1;
    }
}

Track::~Track() { std::free(block_); }

const char* Track::get_path() const { return block_ + strings_at(block_); }

double Track::get_length() const { return (flags_of(block_) & has_length) ? read<double>(block_, numbers_at) : 0.0; }

uint64_t Track::file_size() const {
    return (flags_of(block_) & has_size) ? read<uint64_t>(block_, size_at(block_)) : 0;
}

t_filestats Track::get_filestats() const {
    t_filestats stats;
    stats.size = file_size();
    return stats;
}

const char* Track::meta_value(field_id id) const {
    const auto* schema = read<const Schema*>(block_, schema_at);
    const field_id* ids = schema->ids.data();
    size_t n = schema->ids.size();
    size_t index = 0;
    while (index < n && ids[index] != id) ++index;
    if (index == n) return nullptr;
    const char* p = get_path();
    // Values follow the path in schema order; skip to the one wanted.
    for (size_t i = 0; i <= index; ++i) p += std::strlen(p) + 1;
    return p;
}

const char* Track::get_meta(const char* name) const {
    if (!name) return nullptr;
    field_id id = FieldNames::find(name);
    return id == no_field ? nullptr : meta_value(id);
}

bool Track::format_title(titleformat_hook* hook, string_out& out, const service_ptr_t<titleformat_object>& script,
                         void*) const {
    const Script* compiled = script_of(script.get_ptr());
    if (!compiled) return false;
    std::string text;
    compiled->evaluate(TrackView(*this), hook, text);
    out.set_string(text.data(), text.size());
    return true;
}

}  // namespace orvex::core
