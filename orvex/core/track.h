#pragma once
// The host's track: path, length, file size and metadata fields, kept compactly so that
// a library of a million tracks costs little more than its catalogue text. The library
// creates tracks with make_service<Track>(...); they are freed with their last reference.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/metadb.h"
#include "orvex/core/field_names.h"
#include "orvex/core/live_object.h"

namespace orvex::core {

class Track : public metadb_handle {
public:
    // Field names are case-insensitive; of fields named twice the first value is kept.
    Track(std::string path, double length_seconds, uint64_t file_size,
          const std::vector<std::pair<std::string, std::string>>& meta);
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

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
    uint64_t file_size() const;

private:
    // One allocation: schema pointer, flags, the length and file size when not 0, then the
    // path and the values in schema order, each followed by a zero byte.
    char* block_ = nullptr;
    [[no_unique_address]] LiveObject live_;
};

}  // namespace orvex::core
