// kestrova's stored settings: the pool list entry and a whole configuration stream. Any
// input either loads or fails with the data error, leaving the list empty; what loads must
// survive a save and a second load unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/cfg_var.h"
#include "kestrova/model/settings.h"

namespace {

std::vector<uint8_t> saved_pools() {
    std::vector<uint8_t> out;
    orvex::stream_writer_buffer writer(out);
    kestrova::pools.get_data_raw(writer, orvex::abort_never());
    return out;
}

void load_pools(const uint8_t* data, size_t size) {
    orvex::stream_reader_memory reader(data, size);
    kestrova::pools.set_data_raw(reader, size, orvex::abort_never());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        load_pools(data, size);
    } catch (const orvex::exception_io_data&) {
        if (kestrova::pools.get_count() != 0) std::abort();
        return 0;
    }
    const auto first = saved_pools();
    load_pools(first.data(), first.size());
    if (saved_pools() != first) std::abort();

    try {
        orvex::stream_reader_memory reader(data, size);
        orvex::cfg_var::config_read_all(reader, orvex::abort_never());
    } catch (const orvex::exception_io_data&) {
    }
    return 0;
}
