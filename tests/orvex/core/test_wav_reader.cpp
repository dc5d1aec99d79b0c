/*
 * Tests WAV header parsing with read_wav_info and decoding to float through WavStream. Files come
 * from the make_wav fixture or are built byte by byte. The cases cover integer and float formats
 * within their precision, extensible headers with a channel mask, and non-finite floats. They also
 * cover damaged headers that must throw exception_io_data with a readable reason, chunk sizes
 * larger than the file, and an empty format chunk.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <random>

#include "host/exceptions.h"
#include "orvex/core/wav_reader.h"
#include "orvex/core/wav_stream.h"
#include "wav_fixture.h"

namespace orvex::core {
namespace {

using test::WavSpec;

// Every frame of `bytes` through a stream, in one read.
std::vector<float> stream_all(const std::vector<uint8_t>& bytes) {
    // The header is read before the source is moved into the stream, because afterwards the stream
    // owns the source and the local pointer is empty.
    auto source = std::make_unique<MemoryByteSource>(bytes.data(), bytes.size());
    const WavInfo info = read_wav_info(*source);
    WavStream stream(std::move(source), info, nullptr);
    // Samples come out interleaved, so the buffer holds frames × channels floats.
    std::vector<float> out(size_t(stream.frames()) * stream.channels());
    stream.read(0, size_t(stream.frames()), out.data());
    return out;
}

struct FormatCase {
    uint16_t format, bits;
    float tolerance;
};

class WavFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, DecodeToFloatWithinTheFormatsPrecision) {
    const FormatCase& c = GetParam();
    WavSpec spec;
    spec.format = c.format;
    spec.bits = c.bits;
    spec.channels = 1;
    std::vector<float> in = {0.0f, 0.5f, -0.5f, 0.25f, -0.75f, 0.9f};
    auto bytes = test::make_wav(spec, in);
    MemoryByteSource source(bytes.data(), bytes.size());
    WavInfo info = read_wav_info(source);
    EXPECT_EQ(info.frames(), in.size());
    EXPECT_EQ(info.format.channel_config, 4u);  // front center
    const std::vector<float> samples = stream_all(bytes);
    ASSERT_EQ(samples.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(samples[i], in[i], c.tolerance) << i;
}

// Format 1 is integer PCM and 3 is IEEE float. The tolerance shrinks as the bit depth grows, and
// 32-bit float must round-trip exactly, with a tolerance of 0.
INSTANTIATE_TEST_SUITE_P(All, WavFormats,
                         ::testing::Values(FormatCase{1, 8, 1.0f / 64}, FormatCase{1, 16, 1.0f / 16384},
                                           FormatCase{1, 24, 1e-6f}, FormatCase{1, 32, 1e-6f}, FormatCase{3, 32, 0.0f}));

TEST(WavReader, ExtensibleHeaderWithChannelMask) {
    std::vector<uint8_t> b;
    test::put_id(b, "RIFF");
    test::put32(b, 0);
    test::put_id(b, "WAVE");
    test::put_id(b, "fmt ");
    test::put32(b, 40);
    test::put16(b, 0xFFFE);
    test::put16(b, 2);
    test::put32(b, 48000);
    test::put32(b, 48000 * 4);
    test::put16(b, 4);
    test::put16(b, 16);
    // The extension is 22 bytes: valid bits, channel mask 0x3 and a 16-byte subformat whose first
    // two bytes give PCM. The expected channel_config of 3 is that mask.
    test::put16(b, 22);
    test::put16(b, 16);
    test::put32(b, 0x3);
    test::put16(b, 1);  // subformat PCM
    b.insert(b.end(), 14, 0);
    test::put_id(b, "data");
    // 8 data bytes at a block size of 4 (2 channels × 16 bits) make the expected 2 frames.
    test::put32(b, 8);
    b.insert(b.end(), 8, 0);
    MemoryByteSource source(b.data(), b.size());
    WavInfo info = read_wav_info(source);
    EXPECT_EQ(info.format.channels, 2u);
    EXPECT_EQ(info.format.sample_rate, 48000u);
    EXPECT_EQ(info.format.channel_config, 3u);
    EXPECT_EQ(info.frames(), 2u);
}

TEST(WavReader, NonFiniteFloatSamplesBecomeSilence) {
    WavSpec spec;
    spec.format = 3;
    spec.bits = 32;
    spec.channels = 1;
    // NaN and infinity each decode to 0, while the finite 0.5 passes through unchanged.
    auto bytes = test::make_wav(spec, {std::nanf(""), INFINITY, 0.5f});
    EXPECT_EQ(stream_all(bytes), (std::vector<float>{0.0f, 0.0f, 0.5f}));
}

TEST(WavReader, RefusesDamagedHeadersWithAReason) {
    WavSpec spec;
    auto good = test::make_wav(spec, std::vector<float>(8, 0.0f));
    struct Damage {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each case overwrites bytes of a good file at one offset so that one header field is wrong.
    // The message must contain the given reason text.
    const Damage cases[] = {
        {"zero channels", 22, {0, 0}, "unsupported channel count 0"},
        {"zero rate", 24, {0, 0, 0, 0}, "sample rate is 0"},
        {"bad block align", 32, {3, 0}, "block size does not match"},
        {"odd bits", 34, {12, 0}, "unsupported sample size of 12 bits"},
        {"not wave", 8, {'A', 'V', 'I', ' '}, "not a RIFF WAVE file"},
    };
    for (const auto& d : cases) {
        auto bytes = good;
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + std::ptrdiff_t(d.offset));
        MemoryByteSource source(bytes.data(), bytes.size());
        try {
            read_wav_info(source);
            ADD_FAILURE() << d.name << " was accepted";
        } catch (const exception_io_data& e) {
            EXPECT_NE(std::string(e.what()).find(d.reason), std::string::npos) << d.name << ": " << e.what();
        }
    }
}

TEST(WavReader, HugeChunkSizesDoNotReadPastTheFile) {
    WavSpec spec;
    spec.info = {{"INAM", "x"}};
    auto bytes = test::make_wav(spec, std::vector<float>(8, 0.0f));
    // The LIST chunk claims 4 GiB.
    size_t list = 36;
    // LIST sits at 36, right after the 12-byte RIFF header and a fmt chunk of 8 + 16 bytes, so
    // bytes 40 to 43 are its size field.
    ASSERT_EQ(std::string(bytes.begin() + std::ptrdiff_t(list), bytes.begin() + std::ptrdiff_t(list) + 4), "LIST");
    for (int i = 0; i < 4; ++i) bytes[list + 4 + size_t(i)] = 0xFF;
    MemoryByteSource source(bytes.data(), bytes.size());
    EXPECT_THROW(read_wav_info(source), exception_io_data);  // the data chunk is swallowed: none left
}

// An empty format chunk is read into an empty buffer, whose data may be null: a read of no
// bytes must not hand that to memcpy (the sanitizer build stops on it).
TEST(WavReader, EmptyChunkReadsNothing) {
    const std::string riff("RIFF\x18\0\0\0WAVEfmt \0\0\0\0data\x04\0\0\0\0\0\0\0", 32);
    const std::vector<uint8_t> bytes(riff.begin(), riff.end());
    MemoryByteSource source(bytes.data(), bytes.size());
    // A zero-byte read with a null destination returns 0 without touching memory.
    EXPECT_EQ(source.read_at(12, nullptr, 0), 0u);
    EXPECT_THROW(read_wav_info(source), exception_io_data);
}

}  // namespace
}  // namespace orvex::core
