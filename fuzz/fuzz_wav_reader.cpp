// WAV files of any shape: the reader answers a format or raises exception_io_data, and a
// file it accepts decodes without reading outside the data it was given.
#include <cstddef>
#include <cstdint>

#include "host/exceptions.h"
#include "orvex/core/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvex::core::MemoryByteSource source(data, size);
    try {
        orvex::core::WavInfo info = orvex::core::read_wav_info(source);
        if (info.data_offset + info.data_size > size) __builtin_trap();
        if (info.data_size <= (1u << 22)) orvex::core::decode_wav(source, info);
    } catch (const orvex::exception_io_data&) {
    }
    return 0;
}
