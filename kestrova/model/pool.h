#pragma once
// A pool: the named recipe that turns library tracks into an addition to a playlist.
#include <cstdint>
#include <string>
#include <vector>

#include "host/streams.h"

namespace kestrova {

struct Pool {
    std::string name;
    std::string group_expression;
    std::string sort_expression;
    std::string filter_expression;
    uint32_t priority = 0;
    uint32_t group_count = 1;
    uint32_t track_limit = 0;
    uint32_t minute_limit = 0;
    uint64_t megabyte_limit = 0;
    bool weight_by_group_size = false;
    bool limit_after_sort = false;
    bool sort_limit_each_group = true;
    bool exclude_target_tracks = false;

    friend bool operator==(const Pool&, const Pool&) = default;
};

// The record version every write produces.
constexpr uint32_t pool_record_version = 5;

// Writes the record in its current version.
void write_object(orvex::stream_writer& out, const Pool& pool, orvex::abort_callback& abort);
// Reads a record of any version into `pool`; fields the version lacks keep their values.
// Raises exception_io_data when the data ends early.
void read_object(orvex::stream_reader& in, Pool& pool, orvex::abort_callback& abort);

// Orders pools by name, letter case ignored (the order the preferences page keeps).
void sort_pools_by_name(std::vector<Pool>& pools);

}  // namespace kestrova
