// The host interface's configuration stream: entries of settings of every kind, each read
// through its limited view. Any input must end in a value or a data error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/cfg_var.h"

namespace {

struct Record {
    std::string name;
    uint32_t number = 0;
};

void write_object(orvex::stream_writer& out, const Record& r, orvex::abort_callback& abort) {
    out.write_string(r.name.data(), r.name.size(), abort);
    out.write_lendian<uint32_t>(r.number, abort);
}

void read_object(orvex::stream_reader& in, Record& r, orvex::abort_callback& abort) {
    r.name = in.read_string(abort);
    r.number = in.read_lendian<uint32_t>(abort);
}

// GUIDs whose stored form starts with 00 00 00 00 .. 03: short inputs reach every setting.
orvex::cfg_int_t<int32_t> g_number(orvex::make_guid("{00000000-0000-0000-0000-000000000000}"), 7);
orvex::cfg_int_t<uint64_t> g_wide(orvex::make_guid("{00000001-0000-0000-0000-000000000000}"), 1);
orvex::cfg_string g_text(orvex::make_guid("{00000002-0000-0000-0000-000000000000}"), "default");
orvex::cfg_objList<Record> g_records(orvex::make_guid("{00000003-0000-0000-0000-000000000000}"));

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvex::stream_reader_memory in(data, size);
    try {
        orvex::cfg_var::config_read_all(in, orvex::abort_never());
    } catch (const orvex::exception_io_data&) {
    }
    // What was read must write back out whole.
    std::vector<uint8_t> out;
    orvex::stream_writer_buffer w(out);
    orvex::cfg_var::config_write_all(w, orvex::abort_never());
    return 0;
}
