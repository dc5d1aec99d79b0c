#pragma once
// RIFF WAVE files (and RF64 ones, for data over 4 GB): format, data location and INFO tags,
// and decoding of samples to floats.
//
// Tags come from the "LIST" chunk of type "INFO" and become these metadata fields:
//   INAM title, IART artist, IPRD album, IGNR genre, ICRD date, ITRK tracknumber,
//   IAAR album artist, ICMT comment.
// Texts are read as UTF-8; a text that is not valid UTF-8 is read as Latin-1.
// Sample formats: integer PCM of 8, 16, 24 and 32 bits, float of 32 and 64 bits, plain or
// in the extensible format header; any channel count from 1 to 18.
// Errors are exception_io_data with the reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>


namespace orvex::core {

// Random-access bytes: a file or a memory block.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Answers the bytes read, fewer only at the end.
    virtual size_t read_at(uint64_t offset, void* buffer, size_t count) = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    uint64_t size() const override { return size_; }
    size_t read_at(uint64_t offset, void* buffer, size_t count) override;

private:
    const uint8_t* data_;
    size_t size_;
};

struct WavFormat {
    bool is_float = false;
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
    uint16_t block_align = 0;
    uint16_t bits = 0;  // container bits per sample
    uint32_t channel_config = 0;
};

struct WavInfo {
    WavFormat format;
    uint64_t data_offset = 0;
    uint64_t data_size = 0;  // whole frames present in the file
    std::vector<std::pair<std::string, std::string>> tags;

    uint64_t frames() const { return format.block_align ? data_size / format.block_align : 0; }
    double length_seconds() const { return format.sample_rate ? double(frames()) / format.sample_rate : 0.0; }
};

// The speaker bits of `channels` channels when the file names none.
uint32_t default_channel_config(uint32_t channels);

WavInfo read_wav_info(ByteSource& source);
// `count` samples of format `f` from `raw` into floats (orvex/core/wav_stream.h reads a
// track's samples by position).
void decode_samples(const WavFormat& f, const uint8_t* raw, size_t count, float* out);

}  // namespace orvex::core
