#pragma once
// The process-wide table of metadata field names. Tracks store field ids instead of names,
// and scripts and filters resolve their names to ids once, when they are compiled. Names
// are case-insensitive: "Artist" and "ARTIST" are one field. Ids are never reused, so the
// table only grows; it lives as long as the process. Safe to use from any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::core {

using field_id = uint32_t;
inline constexpr field_id no_field = UINT32_MAX;

class FieldNames {
public:
    // The id of `name`, added to the table when it is new.
    static field_id intern(std::string_view name);
    // The id of `name`, or no_field when no track or script has used it yet.
    static field_id find(std::string_view name);
    // The lower-case name of an id from intern().
    static std::string name(field_id id);
};

}  // namespace orvex::core
