/*
 * Persists a Pool as a versioned record on the host's streams and orders pool lists by name.
 * write_object always emits the current version, with every field in one fixed order. read_object
 * walks that same order, taking or skipping each field according to the version it read first, so
 * the two must change together. Integers are little-endian and flags take one byte each.
 */
#include "kestrova/model/pool.h"

#include <algorithm>

#include "orvex/shared/shared.h"

namespace kestrova {

namespace {

void write_text(orvex::stream_writer& out, const std::string& text, orvex::abort_callback& abort) {
    out.write_string(text.data(), text.size(), abort);
}

void write_flag(orvex::stream_writer& out, bool flag, orvex::abort_callback& abort) {
    out.write_lendian<uint8_t>(flag ? 1 : 0, abort);
}

// Any nonzero byte reads as true, so a stored 2 still gives true.
bool read_flag(orvex::stream_reader& in, orvex::abort_callback& abort) {
    return in.read_lendian<uint8_t>(abort) != 0;
}

}  // namespace

// This field order is the layout read_object expects for version 5 and above.
void write_object(orvex::stream_writer& out, const Pool& pool, orvex::abort_callback& abort) {
    out.write_lendian<uint32_t>(pool_record_version, abort);
    write_text(out, pool.name, abort);
    write_text(out, pool.group_expression, abort);
    write_text(out, pool.sort_expression, abort);
    write_text(out, pool.filter_expression, abort);
    out.write_lendian<uint32_t>(pool.priority, abort);
    out.write_lendian<uint32_t>(pool.group_count, abort);
    write_flag(out, pool.weight_by_group_size, abort);
    out.write_lendian<uint32_t>(pool.track_limit, abort);
    out.write_lendian<uint32_t>(pool.minute_limit, abort);
    out.write_lendian<uint64_t>(pool.megabyte_limit, abort);
    write_flag(out, pool.limit_after_sort, abort);
    write_flag(out, pool.sort_limit_each_group, abort);
    write_flag(out, pool.exclude_target_tracks, abort);
}

void read_object(orvex::stream_reader& in, Pool& pool, orvex::abort_callback& abort) {
    // Versions are not validated: 0 reads like 1, anything above the current one like it.
    const uint32_t version = in.read_lendian<uint32_t>(abort);
    pool.name = in.read_string(abort);
    pool.group_expression = in.read_string(abort);
    pool.sort_expression = in.read_string(abort);
    pool.filter_expression = in.read_string(abort);
    pool.priority = in.read_lendian<uint32_t>(abort);
    pool.group_count = in.read_lendian<uint32_t>(abort);
    // Example: a version 2 record gives the name, the three expressions, priority, group count,
    // the skipped value and track_limit, and stops there; minute_limit, megabyte_limit and all
    // four flags keep what `pool` already held.
    if (version <= 2)
        in.read_lendian<uint32_t>(abort);  // a 32-bit value early versions kept here; no field takes it
    else
        pool.weight_by_group_size = read_flag(in, abort);
    if (version >= 2) pool.track_limit = in.read_lendian<uint32_t>(abort);
    if (version >= 3) pool.minute_limit = in.read_lendian<uint32_t>(abort);
    // Version 3 stored the megabyte limit in 32 bits; it is widened on read.
    if (version == 3)
        pool.megabyte_limit = in.read_lendian<uint32_t>(abort);
    else if (version >= 4)
        pool.megabyte_limit = in.read_lendian<uint64_t>(abort);
    if (version >= 3) {
        pool.limit_after_sort = read_flag(in, abort);
        pool.sort_limit_each_group = read_flag(in, abort);
    }
    if (version >= 5) pool.exclude_target_tracks = read_flag(in, abort);
}

void sort_pools_by_name(std::vector<Pool>& pools) {
    // The sort is stable, so names that are equal apart from letter case keep their previous
    // relative order.
    std::stable_sort(pools.begin(), pools.end(), [](const Pool& a, const Pool& b) {
        return stricmp_utf8(a.name.c_str(), b.name.c_str()) < 0;
    });
}

}  // namespace kestrova
