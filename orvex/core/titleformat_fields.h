#pragma once
// Fields as the languages see them: metadata fields plus the fields computed from a
// track's path, length and size. Shared by title formatting (%name%) and search queries.
//
//   %title%           the title field, else the file name without its extension
//   %album artist%    the album artist field, else the artist field
//   %tracknumber%     the leading number of the tracknumber field, at least two digits
//                     ("3/12" gives "03"); a value without a leading number as it is
//   %length%          m:ss, rounded to whole seconds (minutes may exceed 59)
//   %length_seconds%  whole seconds, rounded
//   %filesize%        bytes
//   %path%            the full path
//   %filename%        last path component without its extension
//   %directoryname%   name of the folder that holds the file
// Every other name is a metadata field. Computed fields take precedence over metadata of
// the same name, except title, album artist and tracknumber, which read the metadata first.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/metadb.h"
#include "orvex/core/field_names.h"

namespace orvex::core {

class Track;

// Read access to a track: direct for the host's own tracks, through the interface for others.
class TrackView {
public:
    explicit TrackView(const Track& track);
    // Tells the host's own tracks by their type alone, without a cast.
    explicit TrackView(const metadb_handle& handle);

    // Whether this is the host's own track, whose stored values are shared texts.
    bool stored() const { return track_ != nullptr; }
    const char* meta(field_id id) const;
    const char* path() const;
    double length() const;
    uint64_t file_size() const;

private:
    const metadb_handle& handle_;
    const Track* track_;
};

enum class FieldKind : uint8_t {
    meta,
    title,
    album_artist,
    tracknumber,
    length,
    length_seconds,
    filesize,
    path,
    filename,
    directoryname
};

struct FieldRef {
    FieldKind kind = FieldKind::meta;
    field_id id = no_field;        // the metadata field read first
    field_id fallback = no_field;  // album artist: the artist field

    static FieldRef resolve(std::string_view name);
};

// Whether the track has the field. `value` then views its text, which lives in the track or
// in `scratch`.
bool field_value(const FieldRef& field, const TrackView& track, std::string& scratch, std::string_view& value);

}  // namespace orvex::core
