#pragma once
// The decoded audio of one playing WAV track, read by position as a player reads it: the file
// stays open, and frames are decoded in fixed blocks around what is asked for, the last few
// blocks kept. Memory does not depend on the file's length, and opening reads nothing but the
// file's size. The samples are those of orvex/core/wav_reader.h: interleaved floats in
// -1 .. 1, non-finite float samples as silence.
//
// The wave output and the visualisation streams read the same stream; reads may come from
// any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvex/core/wav_reader.h"

namespace orvex::core {

class WavStream {
public:
    // Samples (frames times channels) per block, and the blocks kept.
    static constexpr size_t block_samples = size_t(1) << 15;
    static constexpr size_t kept_blocks = 8;

    using Report = std::function<void(const std::string&)>;
    // Throws exception_io_data when the source ends before the data that `info` describes.
    WavStream(std::unique_ptr<ByteSource> source, const WavInfo& info, Report report);
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    uint32_t sample_rate() const { return format_.sample_rate; }
    uint32_t channels() const { return format_.channels; }
    uint32_t channel_config() const { return format_.channel_config; }
    uint64_t frames() const { return frames_; }
    uint64_t block_frames() const { return block_frames_; }

    // Frames [first, first + count) into `out` (count times channels floats). Frames before
    // 0 or from frames() on are silence; so is a block the source fails to give, the first
    // such failure reported.
    void read(int64_t first, size_t count, float* out);

private:
    struct Block {
        uint64_t index = ~uint64_t(0);
        uint64_t used = 0;  // when it was last read, for dropping the oldest
        std::vector<float> samples;
    };
    // The decoded block; the reason of a failure is left in `failure`.
    const Block& block(uint64_t index, std::string& failure);
    void decode(Block& block, std::string& failure);

    std::unique_ptr<ByteSource> source_;
    WavFormat format_;
    uint64_t data_offset_;
    uint64_t frames_;
    uint64_t block_frames_;
    Report report_;
    std::mutex mutex_;
    std::vector<Block> blocks_;
    std::vector<uint8_t> raw_;
    uint64_t reads_ = 0;
    bool reported_ = false;
};

}  // namespace orvex::core
