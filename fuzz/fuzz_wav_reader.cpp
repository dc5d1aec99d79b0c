// WAV files of any shape: the reader answers a format or raises exception_io_data, and a
// file it accepts streams without reading outside the data it was given, in order and by
// seeking, each sample finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/exceptions.h"
#include "orvex/core/wav_reader.h"
#include "orvex/core/wav_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto source = std::make_unique<orvex::core::MemoryByteSource>(data, size);
    try {
        orvex::core::WavInfo info = orvex::core::read_wav_info(*source);
        if (info.data_offset + info.data_size > size) __builtin_trap();
        orvex::core::WavStream stream(std::move(source), info, [](const std::string&) { __builtin_trap(); });
        const int64_t frames = int64_t(stream.frames());
        const size_t count = 4096;
        std::vector<float> out(count * stream.channels());
        for (int64_t at = -int64_t(count) / 2; at < frames; at += int64_t(count)) {
            stream.read(at, count, out.data());
            for (float s : out)
                if (!std::isfinite(s)) __builtin_trap();
        }
        stream.read(frames / 3, count, out.data());
    } catch (const orvex::exception_io_data&) {
    }
    return 0;
}
