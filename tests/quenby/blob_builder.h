/*
 * Assembles settings blobs for the loader tests: default_block and preset_block copy a
 * SpectrumBlock out of stored bytes, Blob appends little-endian words, whole or cut-short blocks,
 * raw bytes and filler into one vector through chained calls, and same_block compares two blocks
 * byte for byte.
 */
#pragma once
// Builds settings blobs byte by byte for the loader tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "quenby/settings/presets.h"
#include "quenby/settings/spectrum_settings.h"

namespace quenby::test {

inline SpectrumBlock default_block() {
    SpectrumBlock b;
    std::memcpy(&b, default_fixed_block().data(), sizeof b);
    return b;
}

inline SpectrumBlock preset_block(int n) {
    SpectrumBlock b;
    // The block is read from offset 4 of the preset blob, past its leading four bytes.
    std::memcpy(&b, preset_blob(n).data() + 4, sizeof b);
    return b;
}

class Blob {
public:
    Blob& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Blob& u32(uint32_t v) {
        // Least significant byte first: 44 appends 2C 00 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // A size below the block's own cuts it short, for truncated input.
    Blob& block(const SpectrumBlock& b, size_t size = sizeof(SpectrumBlock)) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&b);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    Blob& raw(std::initializer_list<uint8_t> v) {
        bytes.insert(bytes.end(), v);
        return *this;
    }
    Blob& fill(size_t count, uint8_t v) {
        bytes.insert(bytes.end(), count, v);
        return *this;
    }
    // block_size 44, the block, then its colours.
    Blob& record(const SpectrumBlock& b, std::initializer_list<uint32_t> colors) {
        u32(44).block(b);
        for (uint32_t c : colors) u32(c);
        return *this;
    }

    std::vector<uint8_t> bytes;
};

inline bool same_block(const SpectrumBlock& a, const SpectrumBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace quenby::test
