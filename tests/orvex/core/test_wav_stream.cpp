// A playing track's audio read by position: the same samples as decoding the whole file at
// once, for every sample format and layout the reader takes, at block boundaries, across
// seeks back and forth, and past either end; RF64 files, also over 4 GB.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "host/exceptions.h"
#include "orvex/core/file_byte_source.h"
#include "orvex/core/wav_stream.h"
#include "wav_fixture.h"

namespace orvex::core {
namespace {

using test::put16;
using test::put32;
using test::put_id;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// How the host decoded a track before it streamed: every sample of the file into one buffer.
std::vector<float> whole_file_decode(const std::vector<uint8_t>& file) {
    MemoryByteSource source(file.data(), file.size());
    const WavInfo info = read_wav_info(source);
    const WavFormat& f = info.format;
    const size_t bytes = f.bits / 8;
    std::vector<float> out(size_t(info.frames()) * f.channels);
    const uint8_t* p = file.data() + info.data_offset;
    for (size_t i = 0; i < out.size(); ++i, p += bytes) {
        if (f.is_float && bytes == 4) {
            out[i] = std::bit_cast<float>(le32(p));
        } else if (f.is_float) {
            out[i] = float(std::bit_cast<double>(uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32));
        } else if (bytes == 1) {
            out[i] = float(int(p[0]) - 128) / 128.0f;
        } else if (bytes == 2) {
            out[i] = float(int16_t(uint16_t(p[0] | p[1] << 8))) / 32768.0f;
        } else if (bytes == 3) {
            out[i] = float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8) / 8388608.0f;
        } else {
            out[i] = float(double(int32_t(le32(p))) / 2147483648.0);
        }
        if (f.is_float && !std::isfinite(out[i])) out[i] = 0.0f;
    }
    return out;
}

struct Variant {
    const char* name;
    uint16_t tag;  // 1 PCM, 3 float
    uint16_t bits;
    uint16_t channels;
    bool extensible;
};

// A WAV file of `variant` around `data`, with a LIST chunk before the data so that the data
// starts at an offset no block size divides.
std::vector<uint8_t> wav_file(const Variant& v, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    put_id(b, "RIFF");
    put32(b, 0);
    put_id(b, "WAVE");
    put_id(b, "fmt ");
    put32(b, v.extensible ? 40 : 16);
    put16(b, v.extensible ? 0xFFFE : v.tag);
    put16(b, v.channels);
    put32(b, 44100);
    const uint16_t align = uint16_t(v.channels * v.bits / 8);
    put32(b, 44100 * align);
    put16(b, align);
    put16(b, v.bits);
    if (v.extensible) {
        put16(b, 22);
        put16(b, v.bits);
        put32(b, (1u << v.channels) - 1);
        put16(b, v.tag);
        b.insert(b.end(), 14, 0);
    }
    put_id(b, "LIST");
    put32(b, 12);
    put_id(b, "INFO");
    put_id(b, "INAM");
    put32(b, 0);
    put_id(b, "data");
    put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    const uint32_t riff = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = uint8_t(riff >> (8 * i));
    return b;
}

class WavStreamVariants : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        const Variant& v = GetParam();
        // Three and a half blocks of random bytes: every bit pattern of integer samples, and
        // NaN, infinities, denormals and huge values among float ones.
        const size_t frames = 7 * (WavStream::block_samples / v.channels) / 2 + 3;
        std::vector<uint8_t> data(frames * v.channels * v.bits / 8);
        std::mt19937 random(12345);
        for (auto& byte : data) byte = uint8_t(random());
        file = wav_file(v, data);
        want = whole_file_decode(file);
        auto source = std::make_unique<MemoryByteSource>(file.data(), file.size());
        const WavInfo info = read_wav_info(*source);
        stream = std::make_unique<WavStream>(std::move(source), info, [this](const std::string& r) { reports.push_back(r); });
        ASSERT_EQ(stream->frames(), frames);
        ASSERT_EQ(stream->channels(), v.channels);
    }
    void TearDown() override { EXPECT_TRUE(reports.empty()); }

    // Frames [first, first + count) as the stream reads them, and as the whole-file decode
    // has them with silence outside the track, compared bit for bit.
    void expect_frames(int64_t first, size_t count) {
        const size_t channels = stream->channels();
        std::vector<float> got(count * channels, 42.0f);
        stream->read(first, count, got.data());
        for (size_t i = 0; i < count; ++i) {
            const int64_t frame = first + int64_t(i);
            for (size_t c = 0; c < channels; ++c) {
                const bool inside = frame >= 0 && uint64_t(frame) < stream->frames();
                const float expected = inside ? want[size_t(frame) * channels + c] : 0.0f;
                if (std::bit_cast<uint32_t>(got[i * channels + c]) != std::bit_cast<uint32_t>(expected)) {
                    ADD_FAILURE() << "frame " << frame << " channel " << c << " of a read of " << count << " from "
                                  << first << ": " << got[i * channels + c] << " instead of " << expected;
                    return;
                }
            }
        }
    }

    std::vector<uint8_t> file;
    std::vector<float> want;
    std::unique_ptr<WavStream> stream;
    std::vector<std::string> reports;
};

TEST_P(WavStreamVariants, ReadsInOrderGiveTheWholeFileDecode) {
    for (int64_t at = 0; at < int64_t(stream->frames()); at += 1000) expect_frames(at, 1000);
}

TEST_P(WavStreamVariants, ReadsAcrossEveryBlockBoundaryAndBothEnds) {
    const int64_t block = int64_t(stream->block_frames());
    for (int64_t edge = 0; edge <= int64_t(stream->frames()) + block; edge += block) {
        expect_frames(edge - 1, 2);
        expect_frames(edge - 5, 11);
        expect_frames(edge, 1);
    }
    expect_frames(int64_t(stream->frames()) - 7, 20);  // runs past the end
    expect_frames(-30, 40);                              // starts before the start
    expect_frames(-50, 10);                              // wholly before
    expect_frames(int64_t(stream->frames()) + 3, 10);    // wholly after
}

TEST_P(WavStreamVariants, SeeksBackAndForthGiveTheSameSamples) {
    std::mt19937 random(777);
    const int64_t frames = int64_t(stream->frames());
    for (int i = 0; i < 300; ++i) {
        const int64_t first = int64_t(random() % uint32_t(frames + 400)) - 200;
        const size_t count = 1 + random() % uint32_t(2 * stream->block_frames());
        expect_frames(first, count);
    }
    // One read wider than every kept block together.
    expect_frames(-3, size_t(frames) + 6);
}

INSTANTIATE_TEST_SUITE_P(
    All, WavStreamVariants,
    ::testing::Values(Variant{"pcm8_mono", 1, 8, 1, false}, Variant{"pcm16_stereo", 1, 16, 2, false},
                      Variant{"pcm24_three", 1, 24, 3, false}, Variant{"pcm32_stereo", 1, 32, 2, false},
                      Variant{"float32_six", 3, 32, 6, false}, Variant{"float64_stereo", 3, 64, 2, false},
                      Variant{"extensible_pcm16_quad", 1, 16, 4, true},
                      Variant{"extensible_float32_stereo", 3, 32, 2, true},
                      Variant{"pcm16_eighteen", 1, 16, 18, false}, Variant{"pcm24_seven", 1, 24, 7, false}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

// An RF64 file: 0xFFFFFFFF in the 32-bit sizes, the real ones in the ds64 chunk.
// `other` is the size of further chunks that the caller puts before the data.
std::vector<uint8_t> rf64_header(uint64_t data_size, uint16_t channels,
                                 const std::vector<std::pair<const char*, uint64_t>>& table = {}, uint64_t other = 0) {
    std::vector<uint8_t> b;
    auto put64 = [&](uint64_t v) {
        put32(b, uint32_t(v));
        put32(b, uint32_t(v >> 32));
    };
    put_id(b, "RF64");
    put32(b, 0xFFFFFFFF);
    put_id(b, "WAVE");
    put_id(b, "ds64");
    put32(b, uint32_t(28 + 12 * table.size()));
    const uint64_t riff_size = 4 + (8 + 28 + 12 * table.size()) + (8 + 16) + other + 8 + data_size;
    put64(riff_size);
    put64(data_size);
    put64(data_size / (2 * channels));
    put32(b, uint32_t(table.size()));
    for (const auto& [id, size] : table) {
        put_id(b, id);
        put64(size);
    }
    put_id(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, channels);
    put32(b, 44100);
    put32(b, 44100 * 2 * channels);
    put16(b, uint16_t(2 * channels));
    put16(b, 16);
    put_id(b, "data");
    put32(b, 0xFFFFFFFF);
    return b;
}

TEST(WavStreamRf64, SizesComeFromTheDs64Chunk) {
    std::vector<uint8_t> data(4000);
    std::mt19937 random(5);
    for (auto& byte : data) byte = uint8_t(random());
    std::vector<uint8_t> file = rf64_header(data.size(), 2);
    const size_t data_offset = file.size();
    file.insert(file.end(), data.begin(), data.end());
    MemoryByteSource source(file.data(), file.size());
    const WavInfo info = read_wav_info(source);
    EXPECT_EQ(info.data_offset, data_offset);
    EXPECT_EQ(info.frames(), 1000u);
    EXPECT_EQ(whole_file_decode(file), whole_file_decode(wav_file({"", 1, 16, 2, false}, data)));

    // A chunk before the data whose size is in the table is passed over by that size.
    std::vector<uint8_t> listed = rf64_header(data.size(), 2, {{"junk", 6}}, 14);
    listed.insert(listed.end() - 8, {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6});
    listed.insert(listed.end(), data.begin(), data.end());
    MemoryByteSource listed_source(listed.data(), listed.size());
    EXPECT_EQ(read_wav_info(listed_source).frames(), 1000u);
    EXPECT_EQ(whole_file_decode(listed), whole_file_decode(file));

    // Without its ds64 chunk an RF64 file says so.
    std::vector<uint8_t> bare = file;
    std::memcpy(bare.data() + 12, "junk", 4);
    MemoryByteSource bare_source(bare.data(), bare.size());
    try {
        read_wav_info(bare_source);
        ADD_FAILURE() << "an RF64 file without ds64 was accepted";
    } catch (const exception_io_data& e) {
        EXPECT_STREQ(e.what(), "RF64 file without a ds64 chunk");
    }
}

// Makes the file `size` bytes long without writing them. The 32-bit runtime's resize_file
// does not come back from a size past 4 GB under Wine, so Windows builds ask the system.
void grow_sparse(const std::filesystem::path& path, uint64_t size, std::error_code& ec) {
#ifdef _WIN32
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    const bool grown = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                       SetEndOfFile(file);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!grown) ec = std::error_code(int(error), std::system_category());
#else
    std::filesystem::resize_file(path, size, ec);
#endif
}

// A 5 GB RF64 file (sparse: a header, silence, and a tone in its last second) reads to its
// end through the file source, with offsets past 4 GB in every build.
TEST(WavStreamRf64, AFileOverFourGigabytesReadsToItsEnd) {
    test::TempFolder dir("rf64");
    const std::filesystem::path path = dir.path() / "long.wav";
    constexpr uint64_t frames = (uint64_t(5) << 30) / 4;
    const std::vector<uint8_t> header = rf64_header(frames * 4, 2);
    const std::vector<float> tone = test::sine(1000, 0.5, 44100, 2, 44100);
    std::vector<uint8_t> last;
    for (float s : tone) put16(last, uint16_t(int16_t(std::lround(s * 32767.0f))));
    test::write_file(path, header);
    std::error_code ec;
    grow_sparse(path, header.size() + frames * 4, ec);
    ASSERT_FALSE(ec) << "the temporary folder cannot hold a 5 GB file: " << ec.message();
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(header.size() + (frames - 44100) * 4));
        out.write(reinterpret_cast<const char*>(last.data()), std::streamsize(last.size()));
        ASSERT_TRUE(out.good());
    }

    auto source = std::make_unique<FileByteSource>(dir.str("long.wav"));
    EXPECT_EQ(source->size(), header.size() + frames * 4);
    const WavInfo info = read_wav_info(*source);
    ASSERT_EQ(info.frames(), frames);
    std::vector<std::string> reports;
    WavStream stream(std::move(source), info, [&](const std::string& r) { reports.push_back(r); });
    std::vector<float> got(2 * 44100);
    stream.read(int64_t(frames) - 44100, 44100, got.data());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], float(int16_t(std::lround(tone[i] * 32767.0f))) / 32768.0f) << i;
    }
    std::vector<float> middle(2 * 100, 1.0f);
    stream.read(int64_t(frames / 2), 100, middle.data());
    EXPECT_EQ(middle, std::vector<float>(middle.size(), 0.0f));
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace orvex::core
