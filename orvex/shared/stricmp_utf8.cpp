#include <cstdint>

#include "orvex/shared/case_fold.h"
#include "orvex/shared/shared.h"

namespace {

// The next code point of a zero-terminated UTF-8 text. A byte that does not start a
// well-formed sequence stands for itself in U+DC80..U+DCFF (outside every script), so texts
// with different malformed bytes still compare unequal and the walk always advances.
uint32_t next_code_point(const unsigned char*& p) {
    const unsigned char b0 = *p;
    if (b0 < 0x80) {
        ++p;
        return b0;
    }
    int extra = 0;
    uint32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {  // also stops at the terminating zero
            extra = 0;
            break;
        }
        cp = cp << 6 | (p[i] & 0x3F);
    }
    if (extra == 0 || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return 0xDC00 | b0;
    }
    p += extra + 1;
    return cp;
}

}  // namespace

int stricmp_utf8(const char* a, const char* b) {
    auto* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    auto* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*p && *q) {
        const uint32_t x = orvex::shared::fold_case(next_code_point(p));
        const uint32_t y = orvex::shared::fold_case(next_code_point(q));
        if (x != y) return x < y ? -1 : 1;
    }
    if (*p) return 1;
    if (*q) return -1;
    return 0;
}
