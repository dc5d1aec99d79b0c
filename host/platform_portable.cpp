/*
 * Portable bodies of char_lower and compare_logical. char_lower handles ASCII first. It then maps
 * a capital to its small letter through four tables tried in a fixed order: fixed-offset blocks,
 * even-capital runs, odd-capital runs, then one-off pairs. Anything found in none of them comes
 * back unchanged. compare_logical walks both texts together, comparing digit runs by numeric value
 * and every other character by its lower-case mapping.
 */
#include "host/platform.h"

namespace orvex {

namespace {

// Capitals that alternate with their small letters: even (or odd) code points are capitals.
struct AlternatingRun {
    uint32_t first, last;
};

// An even code point in one of these runs is a capital and maps to the next odd one: 0x0100 gives
// 0x0101, while 0x0101 stays as it is.
constexpr AlternatingRun even_capital_runs[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x014A, 0x0177}, {0x0182, 0x0185}, {0x01A0, 0x01A5},
    {0x01DE, 0x01EF}, {0x01F8, 0x021F}, {0x0222, 0x0233}, {0x0246, 0x024F}, {0x03D8, 0x03EF},
    {0x0460, 0x0481}, {0x048A, 0x04BF}, {0x04D0, 0x052F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF},
};

// Mirror of the even runs: an odd code point maps up by one, and an even one is already small.
constexpr AlternatingRun odd_capital_runs[] = {
    {0x0139, 0x0148}, {0x0179, 0x017E}, {0x01B3, 0x01B6}, {0x01CD, 0x01DC}, {0x04C1, 0x04CE},
};

// Blocks of capitals a fixed distance below their small letters.
struct OffsetRange {
    uint32_t first, last, delta;
};

constexpr OffsetRange offset_ranges[] = {
    {0x00C0, 0x00D6, 32}, {0x00D8, 0x00DE, 32},  // Latin-1 around the multiplication sign
    {0x0388, 0x038A, 37}, {0x038E, 0x038F, 63},  // Greek with tonos
    {0x0391, 0x03A1, 32}, {0x03A3, 0x03AB, 32},  // Greek
    {0x0400, 0x040F, 80}, {0x0410, 0x042F, 32},  // Cyrillic
    {0x0531, 0x0556, 48},                        // Armenian
    {0xFF21, 0xFF3A, 32},                        // full-width Latin
};

struct SinglePair {
    uint32_t capital, small;
};

// Several capitals may share one small letter, so the table is searched by capital only and the
// mapping cannot be reversed from it.
constexpr SinglePair single_pairs[] = {
    {0x0130, 0x0069}, {0x0178, 0x00FF}, {0x0181, 0x0253}, {0x0186, 0x0254}, {0x0187, 0x0188}, {0x0189, 0x0256},
    {0x018A, 0x0257}, {0x018B, 0x018C}, {0x018E, 0x01DD}, {0x018F, 0x0259}, {0x0190, 0x025B}, {0x0191, 0x0192},
    {0x0193, 0x0260}, {0x0194, 0x0263}, {0x0196, 0x0269}, {0x0197, 0x0268}, {0x0198, 0x0199}, {0x019C, 0x026F},
    {0x019D, 0x0272}, {0x019F, 0x0275}, {0x01A7, 0x01A8}, {0x01A9, 0x0283}, {0x01AC, 0x01AD}, {0x01AE, 0x0288},
    {0x01AF, 0x01B0}, {0x01B1, 0x028A}, {0x01B2, 0x028B}, {0x01B7, 0x0292}, {0x01B8, 0x01B9}, {0x01BC, 0x01BD},
    {0x01C4, 0x01C6}, {0x01C5, 0x01C6}, {0x01C7, 0x01C9}, {0x01C8, 0x01C9}, {0x01CA, 0x01CC}, {0x01CB, 0x01CC},
    {0x01F1, 0x01F3}, {0x01F2, 0x01F3}, {0x01F4, 0x01F5}, {0x0386, 0x03AC}, {0x038C, 0x03CC}, {0x04C0, 0x04CF},
};

}  // namespace

uint32_t char_lower(uint32_t c) {
    // ASCII is settled here, so the table scans run only above 0x7F.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    for (const auto& r : offset_ranges)
        if (c >= r.first && c <= r.last) return c + r.delta;
    for (const auto& r : even_capital_runs)
        if (c >= r.first && c <= r.last) return (c & 1) ? c : c + 1;
    for (const auto& r : odd_capital_runs)
        if (c >= r.first && c <= r.last) return (c & 1) ? c + 1 : c;
    for (const auto& p : single_pairs)
        if (c == p.capital) return p.small;
    return c;
}

namespace {
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

int compare_logical(const char16_t* a, const char16_t* b) {
    while (*a && *b) {
        if (is_digit(*a) && is_digit(*b)) {
            // Compare digit runs as numbers: skip leading zeros, then longer is larger.
            const char16_t* a0 = a;
            const char16_t* b0 = b;
            while (*a0 == u'0') ++a0;
            while (*b0 == u'0') ++b0;
            // With leading zeros passed over, 007 and 7 both give a one-digit run and compare
            // equal, and the walk goes on after both runs.
            const char16_t* a1 = a0;
            const char16_t* b1 = b0;
            while (is_digit(*a1)) ++a1;
            while (is_digit(*b1)) ++b1;
            if ((a1 - a0) != (b1 - b0)) return (a1 - a0) < (b1 - b0) ? -1 : 1;
            for (; a0 < a1; ++a0, ++b0)
                if (*a0 != *b0) return *a0 < *b0 ? -1 : 1;
            a = a1;
            b = b1;
            continue;
        }
        // Equal lower-case mappings count as a match, so A and a compare equal.
        uint32_t x = char_lower(*a), y = char_lower(*b);
        if (x != y) {
            // Digits sort before letters, as with the system comparison.
            if (is_digit(*a) != is_digit(*b)) return is_digit(*a) ? -1 : 1;
            return x < y ? -1 : 1;
        }
        ++a;
        ++b;
    }
    // A text that runs out first sorts first: ab comes before abc.
    if (*a) return 1;
    if (*b) return -1;
    return 0;
}

}  // namespace orvex
