/*
 * Case mapping, case-insensitive matching, character counting and number reading over UTF-8 text.
 * ASCII bytes are handled inline; other characters are decoded with utf8_decode and mapped with
 * the platform's char_lower, below U+10000 only, or with the local char_upper table. The matching
 * functions compare a text with a needle already in lower case and lower only the text side, so a
 * caller folds its needle once and reuses it. leading_integer saturates to the int64 range, while
 * parse_number reads an optional fraction into a double.
 */
#include "orvex/core/titleformat_text.h"

#include <limits>

#include "host/platform.h"
#include "host/utf8.h"

namespace orvex::core {

namespace {

// Only A to Z change; bytes of 0x80 and above pass through unchanged.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Lower-case code point at text[pos], advancing pos; ASCII without a platform call.
uint32_t next_lower(std::string_view text, size_t& pos) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        ++pos;
        return static_cast<unsigned char>(ascii_lower(char(c)));
    }
    uint32_t cp = utf8_decode(text, pos);
    // Code points from U+10000 upward are returned unmapped.
    return cp < 0x10000 ? char_lower(cp) : cp;
}

// Matches `folded` (already lower-case) against `text` from `pos` without regard to case,
// moving `pos` past the matched text.
bool match_folded(std::string_view text, size_t& pos, std::string_view folded) {
    size_t q = 0;
    while (q < folded.size()) {
        if (pos >= text.size()) return false;
        unsigned char a = static_cast<unsigned char>(text[pos]);
        unsigned char b = static_cast<unsigned char>(folded[q]);
        // When both bytes are ASCII they are compared one byte each; otherwise both sides decode
        // one whole character, so a multi-byte character matches only as a whole. An empty folded
        // matches at once without moving pos.
        if (a < 0x80 && b < 0x80) {
            if (static_cast<unsigned char>(ascii_lower(char(a))) != b) return false;
            ++pos;
            ++q;
            continue;
        }
        if (next_lower(text, pos) != utf8_decode(folded, q)) return false;
    }
    return true;
}

}  // namespace

void append_lower(std::string& out, std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            out.push_back(ascii_lower(char(c)));
            ++pos;
        } else {
            utf8_append(out, next_lower(text, pos));
        }
    }
}

std::string to_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_lower(out, text);
    return out;
}

// Maps only ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic ranges; every other code point
// maps to itself.
uint32_t char_upper(uint32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: pairs of upper and lower case
        // These code points are left as they are rather than paired.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F || c == 0x130 || c == 0x178) return c;
        // In these two runs the odd code point is the capital, so 0x13A maps to 0x139; in the rest
        // of the block the even one is, so 0x101 maps to 0x100.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
        return (c & 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;  // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 32;                // Cyrillic
    // Subtracting 80 maps 0x450 to 0x45F onto 0x400 to 0x40F.
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

void append_upper(std::string& out, std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            out.push_back((c >= 'a' && c <= 'z') ? char(c - 32) : char(c));
            ++pos;
        } else {
            utf8_append(out, char_upper(utf8_decode(text, pos)));
        }
    }
}

bool equals_folded(std::string_view text, std::string_view folded) {
    size_t pos = 0;
    // match_folded stops once folded is used up, so pos must also reach the end of text: "ab"
    // against "a" is false.
    return match_folded(text, pos, folded) && pos == text.size();
}

// Unlike match_folded, the loop runs over text: it fails when folded runs out first and succeeds
// with at partway when text is used up, so "Ab" against "abc" from at 0 answers true with at 2.
bool consume_folded(std::string_view text, std::string_view folded, size_t& at) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (at >= folded.size()) return false;
        unsigned char a = static_cast<unsigned char>(text[pos]);
        unsigned char b = static_cast<unsigned char>(folded[at]);
        if (a < 0x80 && b < 0x80) {
            if (static_cast<unsigned char>(ascii_lower(char(a))) != b) return false;
            ++pos;
            ++at;
            continue;
        }
        if (next_lower(text, pos) != utf8_decode(folded, at)) return false;
    }
    return true;
}

// Walks back over up to four continuation bytes to a lead byte and compares the length it
// announces with the bytes present: an 0xE2 lead with one continuation after it gives back 2 and
// length 3, so it is cut short. Four or more trailing continuation bytes, or no lead byte, count
// as complete.
bool ends_inside_character(std::string_view text) {
    for (size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xC0) == 0x80) continue;
        const size_t length = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

// Tries a match at each character start, stepping whole characters so a match never begins inside
// a multi-byte character; an empty folded is found even in an empty text.
bool contains_folded(std::string_view text, std::string_view folded) {
    if (folded.empty()) return true;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        if (match_folded(text, end, folded)) return true;
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80)
            ++pos;
        else
            utf8_decode(text, pos);
    }
    return false;
}

size_t char_count(std::string_view text) {
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); ++n) utf8_decode(text, pos);
    return n;
}

// Stops at n characters or the end of text: n = 2 on "aé" gives 3 bytes.
size_t char_prefix_bytes(std::string_view text, size_t n) {
    size_t pos = 0;
    for (size_t i = 0; i < n && pos < text.size(); ++i) utf8_decode(text, pos);
    return pos;
}

int64_t leading_integer(std::string_view text) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    // Accumulate as a negative number so that the int64 minimum is representable.
    int64_t value = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; pos < text.size() && is_digit(text[pos]); ++pos) {
        int digit = text[pos] - '0';
        // Checks before value * 10 - digit could overflow; division truncates toward zero, so with
        // value -922337203685477580 the bound for digit 9 is -922337203685477579 and the value
        // saturates, while digit 8 passes and gives exactly the minimum.
        if (value < (lowest + digit) / 10) {
            value = lowest;
            while (pos < text.size() && is_digit(text[pos])) ++pos;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative) return value;
    // A positive text that reached the minimum, such as "9223372036854775808", answers the maximum
    // instead of negating it; a sign with no digits answers 0.
    return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

namespace {

// Parses a number at the start of `text`; answers the bytes used (0 when there is none).
size_t parse_number(std::string_view text, double& value) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    size_t digits = 0;
    double v = 0;
    for (; pos < text.size() && is_digit(text[pos]); ++pos, ++digits) v = v * 10 + (text[pos] - '0');
    // A '.' counts only when a digit follows it: "5." uses one byte and ".5" reads 0.5.
    if (pos < text.size() && text[pos] == '.' && pos + 1 < text.size() && is_digit(text[pos + 1])) {
        double scale = 0.1;
        for (++pos; pos < text.size() && is_digit(text[pos]); ++pos, ++digits, scale /= 10)
            v += (text[pos] - '0') * scale;
    }
    // A lone sign or no digits answers 0 bytes and leaves value as it was.
    if (digits == 0) return 0;
    value = negative ? -v : v;
    return pos;
}

}  // namespace

bool leading_number(std::string_view text, double& value) { return parse_number(text, value) != 0; }

bool whole_number(std::string_view text, double& value) {
    size_t used = parse_number(text, value);
    return used != 0 && used == text.size();
}

void append_integer(std::string& out, int64_t value) {
    char digits[24];
    size_t n = 0;
    // The magnitude is taken in unsigned arithmetic so the int64 minimum negates without overflow;
    // the do-while writes "0" for zero.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) out.push_back('-');
    while (n) out.push_back(digits[--n]);
}

}  // namespace orvex::core
