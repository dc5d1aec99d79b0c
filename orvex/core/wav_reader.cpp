/*
 * Parses RIFF and RF64 WAVE headers and decodes their samples. read_wav_info walks the chunk list
 * once through a ByteSource. It hands the first format chunk to parse_format and each INFO list to
 * parse_info, and records where the first data chunk lies. decode_samples later turns raw bytes
 * from that location into floats. Structural faults raise exception_io_data through fail.
 */
#include "orvex/core/wav_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "host/exceptions.h"
#include "host/utf8.h"

namespace orvex::core {

namespace {

constexpr uint16_t format_pcm = 1;
constexpr uint16_t format_float = 3;
constexpr uint16_t format_extensible = 0xFFFE;
constexpr uint32_t max_channels = 18;
// INFO lists larger than this are passed over rather than read into memory.
constexpr uint64_t max_info_size = 1 << 20;
// Entries of an RF64 size table read; real files have a few.
constexpr uint32_t max_ds64_table = 64;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

[[noreturn]] void fail(const std::string& reason) { throw exception_io_data(reason); }

// Compares only the first four bytes, since the id points into the chunk buffer and is not
// terminated; unknown ids give null and their entries are skipped.
const char* field_of_info_id(const char* id) {
    static const char* const table[][2] = {
        {"INAM", "title"}, {"IART", "artist"}, {"IPRD", "album"},      {"IGNR", "genre"},
        {"ICRD", "date"},  {"ITRK", "tracknumber"}, {"IAAR", "album artist"}, {"ICMT", "comment"},
    };
    for (const auto& row : table)
        if (std::memcmp(id, row[0], 4) == 0) return row[1];
    return nullptr;
}

bool valid_utf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        uint32_t c = utf8_decode(text, pos);
        if (c == 0xFFFD) {
            // A real U+FFFD is three bytes EF BF BD; anything else was malformed.
            if (pos - start != 3 || static_cast<unsigned char>(text[start]) != 0xEF) return false;
        }
    }
    return true;
}

// Cuts at the first NUL, then drops trailing spaces and line ends. When the rest is not valid
// UTF-8, each byte becomes the code point of the same value, so 0xE9 becomes é (C3 A9).
std::string tag_text(const uint8_t* p, size_t size) {
    std::string_view raw(reinterpret_cast<const char*>(p), size);
    size_t end = raw.find('\0');
    if (end != std::string_view::npos) raw = raw.substr(0, end);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
    if (valid_utf8(raw)) return std::string(raw);
    std::string out;
    for (char c : raw) utf8_append(out, static_cast<unsigned char>(c));
    return out;
}

// Reads the fixed 16-byte layout: tag at 0, channels at 2, rate at 4, block align at 12 and bits
// at 14; the byte rate at 8 is not used.
WavFormat parse_format(const std::vector<uint8_t>& fmt) {
    if (fmt.size() < 16) fail("format chunk too short");
    uint16_t tag = le16(&fmt[0]);
    WavFormat f;
    f.channels = le16(&fmt[2]);
    f.sample_rate = le32(&fmt[4]);
    f.block_align = le16(&fmt[12]);
    f.bits = le16(&fmt[14]);
    uint32_t mask = 0;
    // The extensible header carries the speaker mask at 20 and the real format tag in the first
    // two bytes of the subformat at 24. That tag then decides float or integer.
    if (tag == format_extensible) {
        if (fmt.size() < 40) fail("extensible format chunk too short");
        mask = le32(&fmt[20]);
        tag = le16(&fmt[24]);
    }
    if (tag == format_float) {
        f.is_float = true;
        if (f.bits != 32 && f.bits != 64) fail("unsupported float sample size of " + std::to_string(f.bits) + " bits");
    } else if (tag == format_pcm) {
        if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
            fail("unsupported sample size of " + std::to_string(f.bits) + " bits");
    } else {
        fail("unsupported sample format " + std::to_string(tag));
    }
    if (f.channels == 0 || f.channels > max_channels) fail("unsupported channel count " + std::to_string(f.channels));
    if (f.sample_rate == 0) fail("sample rate is 0");
    // A stereo 24-bit file must state 6, for example. Any other value is refused, so every frame
    // is decoded as channels times bits/8 bytes.
    if (f.block_align != f.channels * (f.bits / 8)) fail("block size does not match the format");
    // The mask is kept only when it names one speaker per channel: 0x3F for 6 channels is kept,
    // while 0x3 for 6 channels falls back to default_channel_config(6) = 0x3F.
    f.channel_config = (mask && uint32_t(std::popcount(mask)) == f.channels) ? mask : default_channel_config(f.channels);
    return f;
}

// Each entry is a 4-byte id, a 4-byte size and the text, padded to an even length. An entry whose
// size runs past the list is read as far as the list goes, and it ends the walk.
void parse_info(const std::vector<uint8_t>& list, std::vector<std::pair<std::string, std::string>>& tags) {
    size_t pos = 4;  // after the list type
    while (pos + 8 <= list.size()) {
        const char* id = reinterpret_cast<const char*>(&list[pos]);
        uint32_t size = le32(&list[pos + 4]);
        pos += 8;
        size_t available = std::min<size_t>(size, list.size() - pos);
        if (const char* field = field_of_info_id(id)) {
            std::string value = tag_text(&list[pos], available);
            if (!value.empty()) tags.emplace_back(field, std::move(value));
        }
        if (size > list.size() - pos) break;
        pos += size + (size & 1);
    }
}

void read_exact_at(ByteSource& source, uint64_t offset, void* buffer, size_t count) {
    if (source.read_at(offset, buffer, count) != count) fail("file ends inside a chunk");
}

}  // namespace

// Offsets at or past the end give 0 bytes, and a read crossing the end is shortened: size 100,
// offset 90, count 20 copies 10.
size_t MemoryByteSource::read_at(uint64_t offset, void* buffer, size_t count) {
    if (offset >= size_) return 0;
    size_t n = std::min<uint64_t>(count, size_ - offset);
    // An empty chunk's buffer may be null, and memcpy takes no null pointer even for 0 bytes.
    if (n > 0) std::memcpy(buffer, data_ + offset, n);
    return n;
}

// Mono maps to front center (bit 2). Otherwise the lowest `channels` bits are set, so 2 gives 0x3
// and 6 gives 0x3F. From 32 on, all bits are set, since shifting a 32-bit value by 32 is
// undefined.
uint32_t default_channel_config(uint32_t channels) {
    if (channels == 1) return 1u << 2;  // front center
    if (channels >= 32) return ~0u;
    return (1u << channels) - 1;
}

WavInfo read_wav_info(ByteSource& source) {
    uint64_t size = source.size();
    uint8_t header[12];
    if (source.read_at(0, header, 12) != 12 || std::memcmp(header + 8, "WAVE", 4) != 0) fail("not a RIFF WAVE file");
    const bool rf64 = std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "BW64", 4) == 0;
    if (!rf64 && std::memcmp(header, "RIFF", 4) != 0) fail("not a RIFF WAVE file");
    uint64_t riff_size = le32(header + 4);
    // RF64: the sizes that do not fit 32 bits (written as 0xFFFFFFFF) are in the ds64 chunk,
    // which comes first: the RIFF size, the data size, and a table for other chunks.
    uint64_t data_size64 = 0;
    std::vector<std::pair<uint32_t, uint64_t>> size_table;
    // ds64 must sit directly at offset 12. Its 8 bytes of id and size are followed by the RIFF
    // size (8), the data size (8), an 8-byte field that is not read, and the table length (4): the
    // 28 bytes read to ds64 + 8.
    if (rf64) {
        uint8_t ds64[36];
        read_exact_at(source, 12, ds64, 8);
        const uint32_t ds64_size = le32(ds64 + 4);
        if (std::memcmp(ds64, "ds64", 4) != 0 || ds64_size < 28) fail("RF64 file without a ds64 chunk");
        read_exact_at(source, 20, ds64 + 8, 28);
        riff_size = le64(ds64 + 8);
        data_size64 = le64(ds64 + 16);
        const uint32_t table_length = le32(ds64 + 32);
        // Table entries (4-byte id, 8-byte size) start at 48 = 12 + 8 + 28. At most 64 are read,
        // and only those within the stated ds64 size: a ds64_size of 52 allows two.
        for (uint64_t i = 0; i < std::min(table_length, max_ds64_table) && 28 + 12 * (i + 1) <= ds64_size; ++i) {
            uint8_t entry[12];
            read_exact_at(source, 48 + 12 * i, entry, 12);
            size_table.emplace_back(le32(entry), le64(entry + 4));
        }
    }
    // The RIFF size may be wrong in files written by careless tools; the file size bounds it.
    uint64_t end = riff_size <= size - 8 ? 8 + riff_size : size;
    // A stated size under 4 leaves no room for any chunk, so the file size is used instead.
    if (end < 12) end = size;

    WavInfo info;
    bool have_format = false, have_data = false;
    uint64_t pos = 12;
    while (pos + 8 <= end) {
        uint8_t chunk[8];
        read_exact_at(source, pos, chunk, 8);
        uint64_t chunk_size = le32(chunk + 4);
        // In RF64, the data chunk takes its size from its own ds64 field and other chunks take
        // theirs from the table by id. A table entry for data overrides the field.
        if (rf64 && chunk_size == 0xFFFFFFFF) {
            if (std::memcmp(chunk, "data", 4) == 0) chunk_size = data_size64;
            for (const auto& [id, size64] : size_table)
                if (id == le32(chunk)) chunk_size = size64;
        }
        uint64_t body = pos + 8;
        // A chunk claiming more than lies before the walk's end is read only as far as that end.
        uint64_t available = std::min(chunk_size, end - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !have_format) {
            // At most 64 bytes are read, enough for the 40 of the extensible layout; parse_format
            // checks the minimum.
            std::vector<uint8_t> fmt(size_t(std::min<uint64_t>(available, 64)));
            read_exact_at(source, body, fmt.data(), fmt.size());
            info.format = parse_format(fmt);
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !have_data) {
            info.data_offset = body;
            info.data_size = available;
            have_data = true;
        } else if (std::memcmp(chunk, "LIST", 4) == 0 && available >= 4 && available <= max_info_size) {
            std::vector<uint8_t> list(static_cast<size_t>(available));
            read_exact_at(source, body, list.data(), list.size());
            if (std::memcmp(list.data(), "INFO", 4) == 0) parse_info(list, info.tags);
        }
        // A 64-bit size may run past the end, and adding it could wrap.
        if (chunk_size > end - body) break;
        // An odd size is followed by one pad byte, so a 7-byte chunk at 12 puts the next one at 12
        // + 8 + 7 + 1 = 28.
        pos = body + chunk_size + (chunk_size & 1);
    }
    if (!have_format) fail("no format chunk");
    if (!have_data) fail("no data chunk");
    // Drops a trailing partial frame: 1003 bytes of 4-byte frames keep 1000. block_align is
    // nonzero here, because parse_format has passed.
    info.data_size -= info.data_size % info.format.block_align;
    return info;
}

// 8-bit PCM is unsigned around 128, and wider PCM is signed little-endian. Each is divided by
// 2^(bits-1), so the most negative value gives -1.0.
void decode_samples(const WavFormat& f, const uint8_t* raw, size_t count, float* out) {
    const size_t bytes = f.bits / 8;
    const uint8_t* p = raw;
    for (size_t i = 0; i < count; ++i, p += bytes) {
        if (f.is_float && bytes == 4) {
            uint32_t u = le32(p);
            out[i] = std::bit_cast<float>(u);
        } else if (f.is_float) {
            uint64_t u = uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
            out[i] = float(std::bit_cast<double>(u));
        } else if (bytes == 1) {
            out[i] = float(int(p[0]) - 128) / 128.0f;
        } else if (bytes == 2) {
            out[i] = float(int16_t(le16(p))) / 32768.0f;
        } else if (bytes == 3) {
            // The three bytes fill the top of a 32-bit word, and the arithmetic shift by 8 carries
            // the sign down: FF FF FF gives -1.
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            out[i] = float(v) / 8388608.0f;
        } else {
            // Scales in double, so the full 32-bit value is divided before it is rounded to float.
            out[i] = float(double(int32_t(le32(p))) / 2147483648.0);
        }
    }
    // Damaged float data must not reach the analysis as NaN or infinity.
    if (f.is_float)
        for (size_t i = 0; i < count; ++i)
            if (!std::isfinite(out[i])) out[i] = 0.0f;
}

}  // namespace orvex::core
