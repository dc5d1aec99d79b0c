/*
 * Builds byte images for tests by chaining appends, each of which returns the same builder, and
 * hands the result out as a vector. Numbers are stored least significant byte first. Texts are a
 * four-byte length followed by their bytes with no terminator, and a GUID takes the sixteen bytes
 * guid_to_bytes gives.
 */
#pragma once
// Builds little-endian byte images of records and streams for the model tests.
#include <cstdint>
#include <string>
#include <vector>

#include "host/guid.h"

namespace kestrova::test {

class Bytes {
public:
    Bytes& u8(uint8_t v) {
        data_.push_back(v);
        return *this;
    }
    Bytes& u32(uint32_t v) {
        // Least significant byte first, so u32(0x01020304) appends 04 03 02 01.
        for (int i = 0; i < 4; ++i) data_.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) data_.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& raw(const std::string& s) {
        data_.insert(data_.end(), s.begin(), s.end());
        return *this;
    }
    // text("Jazz") appends 04 00 00 00 and then the four letters.
    Bytes& text(const std::string& s) { return u32(uint32_t(s.size())).raw(s); }
    Bytes& bytes(const std::vector<uint8_t>& b) {
        data_.insert(data_.end(), b.begin(), b.end());
        return *this;
    }
    Bytes& id(const orvex::guid& g) {
        uint8_t b[16];
        orvex::guid_to_bytes(g, b);
        data_.insert(data_.end(), b, b + 16);
        return *this;
    }
    // A configuration-stream entry: GUID, byte count, bytes.
    Bytes& entry(const orvex::guid& g, const std::vector<uint8_t>& b) { return id(g).u32(uint32_t(b.size())).bytes(b); }

    const std::vector<uint8_t>& get() const { return data_; }
    size_t size() const { return data_.size(); }
    // Lets a finished chain be used wherever a const vector reference is expected.
    operator const std::vector<uint8_t>&() const { return data_; }

private:
    std::vector<uint8_t> data_;
};

}  // namespace kestrova::test
