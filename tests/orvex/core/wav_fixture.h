/*
 * make_wav turns each float sample into bytes by the spec's format and bit depth, builds an INFO
 * list from the spec's tags if there are any, then writes the RIFF header, a 16-byte fmt chunk,
 * the LIST chunk if any and the data chunk, patching the RIFF size last. sine supplies interleaved
 * test signals, write_file and write_text put bytes on disk, and TempFolder gives each test its
 * own folder, which is deleted with the object.
 */
#pragma once
// Builds WAV files for tests: any sample format the reader takes, INFO tags, and the
// damaged variants the reader must refuse.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace orvex::core::test {

// Float samples are always written as 4 bytes, while the header's bits and block alignment come
// from bits, so the Pcm16Block test sets bits to 32 with format 3.
struct WavSpec {
    uint16_t format = 1;  // 1 integer PCM, 3 float
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    std::vector<std::pair<std::string, std::string>> info;  // INFO id, text
};

// Little-endian, and only the low 16 bits of v are written: 0x1234 gives 0x34 then 0x12.
inline void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low half first, so 0x11223344 is written as 44 33 22 11.
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Copies exactly four characters with no terminator, so id must hold at least four.
inline void put_id(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

// `samples` interleaved, in -1 .. 1.
inline std::vector<uint8_t> make_wav(const WavSpec& spec, const std::vector<float>& samples) {
    std::vector<uint8_t> data;
    for (float s : samples) {
        if (spec.format == 3) {
            uint32_t u;
            static_assert(sizeof u == sizeof s);
            // The raw IEEE bits are copied, so out-of-range values and NaN go into the file
            // unchanged.
            std::memcpy(&u, &s, 4);
            put32(data, u);
        } else if (spec.bits == 16) {
            // The upper bound 32767/32768 keeps 1.0 from overflowing: 1.0 becomes 32767, -1.0
            // becomes -32768, and anything below -1 is clamped to -1 first.
            put16(data, uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 32767.0f / 32768.0f) * 32768.0f))));
        } else if (spec.bits == 8) {
            // 8-bit PCM is unsigned with 128 as silence: 0.5 gives lround(63.5) = 64, plus 128 is
            // 192.
            data.push_back(uint8_t(std::lround(s * 127.0f) + 128));
        } else if (spec.bits == 24) {
            // Scaled by 2^23 - 1 and stored as the low three bytes, little-endian.
            int32_t v = int32_t(std::lround(double(s) * 8388607.0));
            data.push_back(uint8_t(v));
            data.push_back(uint8_t(v >> 8));
            data.push_back(uint8_t(v >> 16));
        } else {
            // Any other bit depth is written as 32-bit integer PCM.
            put32(data, uint32_t(int32_t(std::lround(double(s) * 2147483647.0))));
        }
    }
    std::vector<uint8_t> list;
    if (!spec.info.empty()) {
        put_id(list, "INFO");
        for (const auto& [id, text] : spec.info) {
            put_id(list, id.c_str());
            // The size counts the text plus its terminating zero, and an odd size gets one pad
            // byte: "abc" has size 4 and no pad, while "ab" has size 3 and one pad.
            put32(list, uint32_t(text.size() + 1));
            for (char ch : text) list.push_back(uint8_t(ch));
            list.push_back(0);
            if ((text.size() + 1) & 1) list.push_back(0);
        }
    }
    std::vector<uint8_t> out;
    put_id(out, "RIFF");
    // Placeholder, filled in once the whole file is built.
    put32(out, 0);
    put_id(out, "WAVE");
    put_id(out, "fmt ");
    put32(out, 16);
    put16(out, spec.format);
    put16(out, spec.channels);
    put32(out, spec.rate);
    // Bytes per frame: 2 channels of 16 bits give 4, and a byte rate of 44100 * 4 = 176400.
    uint16_t align = uint16_t(spec.channels * spec.bits / 8);
    put32(out, spec.rate * align);
    put16(out, align);
    put16(out, spec.bits);
    if (!list.empty()) {
        put_id(out, "LIST");
        // The LIST size covers the INFO id and all entries, each of which is already even-sized.
        put32(out, uint32_t(list.size()));
        out.insert(out.end(), list.begin(), list.end());
    }
    put_id(out, "data");
    put32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // An odd data chunk is followed by a pad byte that its own size leaves out but the RIFF size
    // counts.
    if (data.size() & 1) out.push_back(0);
    // The RIFF size is everything after its 8-byte header, written little-endian into bytes 4 to
    // 7.
    uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(riff >> (8 * i));
    return out;
}

// A sine of `frequency` Hz and `amplitude`, the same on every channel, `frames` long.
inline std::vector<float> sine(double frequency, double amplitude, uint32_t rate, uint32_t channels, size_t frames) {
    std::vector<float> out;
    out.reserve(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        // One value per frame, repeated on every channel. At frequency = rate / 4 the frames run
        // about 0, amplitude, 0, -amplitude.
        float v = float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
        for (uint32_t c = 0; c < channels; ++c) out.push_back(v);
    }
    return out;
}

inline void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Parent folders are created first, so a nested path works.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes newlines exactly as given, with no CRLF conversion.
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh, empty folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    // The random number and the per-process counter keep folders made with the same name from
    // colliding. Any leftover folder at that path is removed before the folder is created.
    explicit TempFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / ("orvex-core-" + name + "-" + std::to_string(std::random_device()()) + "-" + std::to_string(counter()++))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str(const std::string& leaf = "") const {
        // The leaf is UTF-8; a plain std::string would be read in the ANSI code page on Windows.
        auto p = leaf.empty() ? path_ : path_ / std::u8string(leaf.begin(), leaf.end());
        std::u8string u = p.u8string();
        // The u8string bytes are copied as they are, so the result is UTF-8.
        return std::string(u.begin(), u.end());
    }

private:
    // Function-local static shared by every TempFolder in the process.
    static int& counter() {
        static int value = 0;
        return value;
    }
    std::filesystem::path path_;
};

}  // namespace orvex::core::test
