/*
 * Encodes and decodes the main window's layout and placement as little-endian bytes. encode()
 * writes the fields in the stored order with put_guid and put_u32. decode() reads them back
 * through Reader, which checks the bytes left before every read and answers false instead of
 * reading past the end. LayoutData::decode builds a local value and assigns it to out only after
 * every check passes, so a failed decode leaves out as it was.
 */
#include "orvex/core/layout_data.h"

namespace orvex::core {

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    // The lowest byte comes first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void put_guid(std::vector<uint8_t>& out, const guid& g) {
    uint8_t bytes[16];
    guid_to_bytes(g, bytes);
    out.insert(out.end(), bytes, bytes + 16);
}

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    // pos_ never passes the size, because every read checks left() first.
    size_t left() const { return bytes_.size() - pos_; }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes_[pos_ + size_t(i)]) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool id(guid& g) {
        if (left() < 16) return false;
        g = guid_from_bytes(bytes_.data() + pos_);
        pos_ += 16;
        return true;
    }
    bool take(size_t n, std::vector<uint8_t>& out) {
        if (left() < n) return false;
        // n is compared with left() before pos_ + n is formed, so a huge stored size is refused
        // instead of wrapping past the end.
        out.assign(bytes_.begin() + std::ptrdiff_t(pos_), bytes_.begin() + std::ptrdiff_t(pos_ + n));
        pos_ += n;
        return true;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

}  // namespace

std::vector<uint8_t> LayoutData::encode() const {
    std::vector<uint8_t> out;
    put_guid(out, horizontal_splitter);
    put_u32(out, version);
    put_u32(out, uint32_t(entries.size()));
    for (const LayoutEntry& e : entries) {
        put_guid(out, e.element);
        // The width field is unsigned, so a negative width is stored as 0.
        put_u32(out, uint32_t(e.width < 0 ? 0 : e.width));
        put_u32(out, uint32_t(e.config.size()));
        out.insert(out.end(), e.config.begin(), e.config.end());
    }
    return out;
}

bool LayoutData::decode(const std::vector<uint8_t>& bytes, LayoutData& out, std::string& error) {
    Reader in(bytes);
    guid kind;
    uint32_t stored_version = 0, count = 0;
    if (!in.id(kind) || !in.u32(stored_version) || !in.u32(count)) {
        error = "truncated";
        return false;
    }
    if (kind != horizontal_splitter) {
        error = "unknown layout kind " + guid_to_string(kind);
        return false;
    }
    if (stored_version != version) {
        error = "unknown format version " + std::to_string(stored_version);
        return false;
    }
    // The count is bounded before the loop, so a corrupt header cannot make the loop run long;
    // each entry is still checked for truncation.
    if (count > max_elements) {
        error = "too many elements (" + std::to_string(count) + ")";
        return false;
    }
    LayoutData data;
    for (uint32_t i = 0; i < count; ++i) {
        LayoutEntry e;
        uint32_t width = 0, size = 0;
        if (!in.id(e.element) || !in.u32(width) || !in.u32(size)) {
            error = "truncated";
            return false;
        }
        if (width > max_width) {
            error = "element width out of range (" + std::to_string(width) + ")";
            return false;
        }
        // The size is bounded before take() copies anything, so one entry holds at most 16 MiB
        // (16u << 20 bytes).
        if (size > max_config_size) {
            error = "element configuration too large (" + std::to_string(size) + " bytes)";
            return false;
        }
        if (!in.take(size, e.config)) {
            error = "truncated";
            return false;
        }
        // width is at most max_width here, so it fits in int32_t.
        e.width = int32_t(width);
        data.entries.push_back(std::move(e));
    }
    // Leftover bytes mean the data is not a layout this code wrote, so they are refused rather
    // than ignored.
    if (in.left() != 0) {
        error = std::to_string(in.left()) + " bytes after the last element";
        return false;
    }
    out = std::move(data);
    return true;
}

std::vector<uint8_t> WindowPlacement::encode() const {
    std::vector<uint8_t> out;
    for (int32_t v : {left, top, right, bottom, int32_t(maximised ? 1 : 0)}) put_u32(out, uint32_t(v));
    return out;
}

bool WindowPlacement::decode(const std::vector<uint8_t>& bytes, WindowPlacement& out) {
    // Exactly 20 bytes are required, so the five u32 reads below cannot run short and their
    // results need no check.
    if (bytes.size() != 20) return false;
    Reader in(bytes);
    uint32_t v[5];
    for (uint32_t& x : v) in.u32(x);
    WindowPlacement p{int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]), v[4] != 0};
    // The differences are taken in 64 bits: right = 2147483647 and left = -2147483648 give
    // 4294967295, which is then refused, instead of overflowing.
    const int64_t width = int64_t(p.right) - p.left, height = int64_t(p.bottom) - p.top;
    // The maximised flag must be exactly 0 or 1.
    if (width <= 0 || height <= 0 || width >= 100000 || height >= 100000 || v[4] > 1) return false;
    out = p;
    return true;
}

}  // namespace orvex::core
