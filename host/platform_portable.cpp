#include "host/platform.h"

namespace orvex {

uint32_t char_lower(uint32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;               // Latin-1
    if (c >= 0x100 && c <= 0x17F) {                                          // Latin Extended-A
        if (c == 0x130) return 0x69;
        if (c == 0x178) return 0xFF;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;               // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                             // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;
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
        uint32_t x = char_lower(*a), y = char_lower(*b);
        if (x != y) {
            // Digits sort before letters, as with the system comparison.
            if (is_digit(*a) != is_digit(*b)) return is_digit(*a) ? -1 : 1;
            return x < y ? -1 : 1;
        }
        ++a;
        ++b;
    }
    if (*a) return 1;
    if (*b) return -1;
    return 0;
}

}  // namespace orvex
