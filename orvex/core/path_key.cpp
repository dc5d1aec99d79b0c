/*
 * Compares and hashes paths without regard to case, treating both slashes alike. Pure-ASCII paths
 * take a fast byte route. Other paths are folded to 16-bit code units first, upper-cased by the
 * system on Windows. Both routes give the same hash for an ASCII path.
 */
#include "orvex/core/path_key.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvex::core {

namespace {

bool ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char16_t fold_ascii(char16_t c) {
    if (c >= u'a' && c <= u'z') return char16_t(c - u'a' + u'A');
    return c == u'/' ? u'\\' : c;
}

// The path's code units folded: UTF-16 upper case on Windows, the bytes elsewhere.
std::u16string folded(std::string_view path) {
    std::u16string out;
#ifdef _WIN32
    const int units = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
    // Zero for an empty path or a failed conversion, in which case the byte-wise folding below is
    // used instead.
    if (units > 0) {
        std::wstring wide(size_t(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), units);
        CharUpperBuffW(wide.data(), DWORD(wide.size()));
        out.assign(wide.begin(), wide.end());
        for (char16_t& c : out) c = fold_ascii(c);
        return out;
    }
#endif
    out.reserve(path.size());
    for (char c : path) out.push_back(fold_ascii(char16_t(static_cast<unsigned char>(c))));
    return out;
}

// FNV-1a over the folded code units, low byte first.
uint32_t hash_units(const std::u16string& units) {
    uint32_t h = 2166136261u;
    for (char16_t u : units) {
        h = (h ^ (u & 0xFFu)) * 16777619u;
        h = (h ^ (u >> 8)) * 16777619u;
    }
    return h;
}

}  // namespace

uint32_t path_hash(std::string_view path) {
    // This matches hash_units on folded ASCII: each character's high byte is zero, and xor with
    // zero leaves h unchanged, so only the multiply remains.
    if (ascii(path)) {
        uint32_t h = 2166136261u;
        for (char c : path) {
            h = (h ^ uint8_t(fold_ascii(char16_t(c)))) * 16777619u;
            h *= 16777619u;  // the high byte, zero for ASCII
        }
        return h;
    }
    return hash_units(folded(path));
}

bool same_path(std::string_view a, std::string_view b) {
    if (ascii(a) && ascii(b)) {
        // Folding maps one ASCII byte to one unit, so paths of different lengths cannot match.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (fold_ascii(char16_t(a[i])) != fold_ascii(char16_t(b[i]))) return false;
        return true;
    }
    return folded(a) == folded(b);
}

}  // namespace orvex::core
