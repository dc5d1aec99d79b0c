/*
 * Defines the settings the host configuration target claims, one of each kind. A Record is stored
 * as its name string followed by its number as a u32 LE, and read back in the same order.
 */
#include "fuzz/host_config_settings.h"

namespace orvex::fuzz {

void write_object(stream_writer& out, const Record& r, abort_callback& abort) {
    out.write_string(r.name.data(), r.name.size(), abort);
    out.write_lendian<uint32_t>(r.number, abort);
}

void read_object(stream_reader& in, Record& r, abort_callback& abort) {
    r.name = in.read_string(abort);
    r.number = in.read_lendian<uint32_t>(abort);
}

// GUIDs whose stored form starts with 00 00 00 00 .. 03: short inputs reach every setting.
cfg_int_t<int32_t> number_setting(make_guid("{00000000-0000-0000-0000-000000000000}"), 7);
cfg_int_t<uint64_t> wide_setting(make_guid("{00000001-0000-0000-0000-000000000000}"), 1);
cfg_string text_setting(make_guid("{00000002-0000-0000-0000-000000000000}"), "default");
// Each setting registers itself when it is constructed, so config_write_all includes all four.
cfg_objList<Record> record_setting(make_guid("{00000003-0000-0000-0000-000000000000}"));

}  // namespace orvex::fuzz
