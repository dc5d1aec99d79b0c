#pragma once
// 16-byte identifier of interfaces, services, commands, pages and stored records.
// In memory (and in every stored form) the first three fields are little-endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvex {

struct guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    friend constexpr bool operator==(const guid& a, const guid& b) {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.data4[i] != b.data4[i]) return false;
        return true;
    }
    friend constexpr bool operator!=(const guid& a, const guid& b) { return !(a == b); }
};
static_assert(sizeof(guid) == 16);

constexpr guid null_guid{};

namespace detail {
consteval int consteval_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw "bad hex digit in guid literal";
}
consteval uint64_t consteval_hex_run(const char* s, int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 4 | uint64_t(consteval_hex(s[i]));
    return v;
}
}  // namespace detail

// Compile-time GUID from its braced text: make_guid("{222B5633-3261-4CC3-ACE9-7F897AC39820}").
consteval guid make_guid(const char (&s)[39]) {
    if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
        throw "malformed guid literal";
    guid g;
    g.data1 = uint32_t(detail::consteval_hex_run(s + 1, 8));
    g.data2 = uint16_t(detail::consteval_hex_run(s + 10, 4));
    g.data3 = uint16_t(detail::consteval_hex_run(s + 15, 4));
    g.data4[0] = uint8_t(detail::consteval_hex_run(s + 20, 2));
    g.data4[1] = uint8_t(detail::consteval_hex_run(s + 22, 2));
    for (int i = 0; i < 6; ++i) g.data4[2 + i] = uint8_t(detail::consteval_hex_run(s + 25 + 2 * i, 2));
    return g;
}

// Total order on the stored byte form.
int compare(const guid& a, const guid& b);
inline bool operator<(const guid& a, const guid& b) { return compare(a, b) < 0; }

// The 16 bytes in stored order (data1..data3 little-endian, data4 as is).
void guid_to_bytes(const guid& g, uint8_t out[16]);
guid guid_from_bytes(const uint8_t in[16]);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::string guid_to_string(const guid& g);
// Accepts the braced form (hex in either case); nullopt on anything else.
std::optional<guid> guid_from_string(const char* text);

struct guid_hash {
    size_t operator()(const guid& g) const noexcept;
};

}  // namespace orvex
