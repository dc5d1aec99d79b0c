// Settings blobs and configuration files from arbitrary bytes: the loader must never crash,
// read past the data or leave a record that does not save and load back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/exceptions.h"
#include "quenby/settings/config_file.h"
#include "quenby/settings/spectrum_settings.h"

namespace {

void check_round_trip(const quenby::SpectrumSettings& settings) {
    const std::vector<uint8_t> blob = quenby::settings_blob(settings);
    quenby::SpectrumSettings again{};
    orvex::stream_reader_memory reader(blob.data(), blob.size());
    quenby::load_settings(again, reader);
    if (reader.remaining() != 0 || quenby::settings_blob(again) != blob) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copies, so the sanitizer sees the exact end of the data.
    const std::vector<uint8_t> bytes(data, data + size);

    quenby::SpectrumSettings blob_settings{};
    orvex::stream_reader_memory blob_reader(bytes.data(), bytes.size());
    const bool loaded = quenby::load_settings(blob_settings, blob_reader);
    if (loaded != (size != 0)) std::abort();
    if (loaded) check_round_trip(blob_settings);

    quenby::SpectrumSettings file_settings{};
    orvex::stream_reader_memory file_reader(bytes.data(), bytes.size());
    try {
        quenby::read_config_file(file_reader, file_settings);
        if (file_settings.loaded()) check_round_trip(file_settings);
    } catch (const orvex::exception_io_data&) {
        if (file_settings.loaded()) std::abort();  // a bad tag must stop before loading
    }
    return 0;
}
