/*
 * Converts a guid between its fields, the 16 stored bytes and the braced upper-case text, and
 * orders and hashes it. Both compare and guid_hash go through guid_to_bytes, so order and hash
 * follow the stored little-endian bytes rather than the numeric field values. guid_from_bytes
 * reads back exactly what guid_to_bytes writes.
 */
#include "host/guid.h"

#include <cstdio>
#include <cstring>

namespace orvex {

// Low byte first: data1 0x11223344 gives out[0..3] = 44 33 22 11.
void guid_to_bytes(const guid& g, uint8_t out[16]) {
    out[0] = uint8_t(g.data1);
    out[1] = uint8_t(g.data1 >> 8);
    out[2] = uint8_t(g.data1 >> 16);
    out[3] = uint8_t(g.data1 >> 24);
    out[4] = uint8_t(g.data2);
    out[5] = uint8_t(g.data2 >> 8);
    out[6] = uint8_t(g.data3);
    out[7] = uint8_t(g.data3 >> 8);
    std::memcpy(out + 8, g.data4, 8);
}

guid guid_from_bytes(const uint8_t in[16]) {
    guid g;
    g.data1 = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    g.data2 = uint16_t(in[4] | in[5] << 8);
    g.data3 = uint16_t(in[6] | in[7] << 8);
    std::memcpy(g.data4, in + 8, 8);
    return g;
}

// Order is by stored bytes, not by number: data1 0x100 stores 00 01 and data1 0x1 stores 01 00, so
// the first sorts before the second.
int compare(const guid& a, const guid& b) {
    uint8_t x[16], y[16];
    guid_to_bytes(a, x);
    guid_to_bytes(b, y);
    return std::memcmp(x, y, 16);
}

std::string guid_to_string(const guid& g) {
    // The 38 characters (32 hex digits, 4 dashes, 2 braces) plus the terminator fit in 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                  g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<guid> guid_from_string(const char* text) {
    // The length test comes first, so text[37] is read only once it is known to be the last
    // character.
    if (!text || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}') return std::nullopt;
    static const int dash_at[] = {9, 14, 19, 24};
    for (int d : dash_at)
        if (text[d] != '-') return std::nullopt;
    // Hex digits in order, skipping the braces and dashes.
    uint8_t nibbles[32];
    int n = 0;
    for (int i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) continue;
        int v = hex_value(text[i]);
        if (v < 0) return std::nullopt;
        nibbles[n++] = uint8_t(v);
    }
    // Builds a value from `count` nibbles, most significant first: nibbles 1 and A give 0x1A.
    auto take = [&](int from, int count) {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) v = v << 4 | nibbles[from + i];
        return v;
    };
    guid g;
    g.data1 = uint32_t(take(0, 8));
    g.data2 = uint16_t(take(8, 4));
    g.data3 = uint16_t(take(12, 4));
    for (int i = 0; i < 8; ++i) g.data4[i] = uint8_t(take(16 + 2 * i, 2));
    return g;
}

size_t guid_hash::operator()(const guid& g) const noexcept {
    uint8_t b[16];
    guid_to_bytes(g, b);
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
    return size_t(h ^ (h >> 32));
}

}  // namespace orvex
