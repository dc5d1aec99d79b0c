// The host interface's configuration stream: entries of settings of every kind, each read
// through its limited view. Any input must end in a value or a data error, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/host_config_settings.h"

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
