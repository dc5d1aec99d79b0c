/*
 * Converts text between UTF-8, code points and UTF-16. utf8_decode reads one code point and
 * advances the caller's position, and utf8_append writes one. The UTF-16 converters build on these
 * two, turning malformed bytes and unpaired surrogates into U+FFFD.
 */
#include "host/utf8.h"

namespace orvex {

uint32_t utf8_decode(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return uint8_t(s[i]); };
    uint8_t b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    uint32_t cp, min;
    // The lead byte fixes three things: the count of continuation bytes, the payload bits it
    // keeps, and the smallest code point that length may carry. That minimum is why overlong forms
    // such as C0 80 fail the range test below.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // The last continuation byte sits at pos + extra and must lie inside the text; pos itself must
    // already be in range, since its byte was read above.
    if (pos + size_t(extra) >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        uint8_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2 << 12 | 0x2 << 6 | 0x2C =
        // 0x20AC.
        cp = cp << 6 | (b & 0x3F);
    }
    // Surrogates and values above U+10FFFF are not code points, so they are rejected like overlong
    // forms.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += size_t(extra) + 1;
    return cp;
}

void utf8_append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::u16string utf8_to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    append_utf16(out, s);
    return out;
}

void append_utf16(std::u16string& out, std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        if (uint8_t(s[pos]) < 0x80) {  // fast path for ASCII
            out += char16_t(s[pos++]);
            continue;
        }
        uint32_t cp = utf8_decode(s, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // For U+1F600 the subtraction leaves 0xF600; its high ten bits give D83D and its low
            // ten give DE00.
            out += char16_t(0xD800 | cp >> 10);
            out += char16_t(0xDC00 | (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
}

std::string utf16_to_utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // A high surrogate combines only with an immediately following low one. Any other
        // surrogate, whether unpaired or at the end, falls to the next branch and becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        utf8_append(out, c);
    }
    return out;
}

}  // namespace orvex
