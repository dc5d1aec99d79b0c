/*
 * Reads one command line with a single cursor over a borrowed view, so the text must outlive the
 * reader. at_end skips spaces, tabs and carriage returns; take reads a bare or quoted word;
 * rest_or_empty, rest and typed_text consume everything left. The free functions convert a whole
 * word. Like the readers, they throw CommandError on bad input.
 */
#include "orvex/app/command_words.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace orvex::app {

namespace {
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

void CommandWords::skip_blanks() {
    while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
}

bool CommandWords::at_end() {
    skip_blanks();
    return pos_ >= line_.size();
}

std::string CommandWords::take(const char* what) {
    if (at_end()) throw CommandError(std::string("missing ") + what);
    std::string word;
    if (line_[pos_] != '"') {
        while (pos_ < line_.size() && !blank(line_[pos_])) word += line_[pos_++];
        return word;
    }
    for (++pos_; pos_ < line_.size(); ++pos_) {
        char c = line_[pos_];
        if (c == '"') {
            ++pos_;
            // A closing quote must be followed by a blank or the line end, so "ab"c fails instead
            // of being split into two words.
            if (pos_ < line_.size() && !blank(line_[pos_]))
                throw CommandError(std::string("unexpected text after the quoted ") + what);
            return word;
        }
        if (c == '\\' && pos_ + 1 < line_.size() && (line_[pos_ + 1] == '"' || line_[pos_ + 1] == '\\')) c = line_[++pos_];
        word += c;
    }
    // The end of the line was reached inside the quotes.
    throw CommandError(std::string("unterminated quote in ") + what);
}

std::string CommandWords::rest_or_empty() {
    skip_blanks();
    std::string_view r = line_.substr(pos_);
    while (!r.empty() && blank(r.back())) r.remove_suffix(1);
    pos_ = line_.size();
    return std::string(r);
}

std::string CommandWords::rest(const char* what) {
    std::string r = rest_or_empty();
    if (r.empty()) throw CommandError(std::string("missing ") + what);
    return r;
}

std::string CommandWords::typed_text(const char* what) {
    if (at_end()) throw CommandError(std::string("missing ") + what);
    // Unquoted text is the trimmed remainder. A quoted word keeps its inner and outer blanks, but
    // finish then rejects anything after it.
    if (line_[pos_] != '"') return rest(what);
    std::string text = take(what);
    finish();
    return text;
}

void CommandWords::finish() {
    if (!at_end()) throw CommandError("unexpected argument: " + rest_or_empty());
}

uint32_t parse_index(const std::string& text, const char* what) {
    // Ten digits at most keeps strtoull in range. The check below then rejects 4294967295 and
    // anything larger, while 4294967294 passes.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        throw CommandError(std::string("not a valid ") + what + ": " + text);
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (v >= 0xFFFFFFFFull) throw CommandError(std::string("not a valid ") + what + ": " + text);
    return uint32_t(v);
}

double parse_seconds(const std::string& text, const char* what) {
    char* end = nullptr;
    // errno is cleared so that an ERANGE left by an earlier call is not taken for this
    // conversion's failure.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed and the value must be finite and non-negative: "2.5" gives
    // 2.5, "1e3" gives 1000, while "-1", "inf" and "3s" throw.
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(v) || v < 0)
        throw CommandError(std::string("not a valid ") + what + ": " + text);
    return v;
}

guid parse_guid(const std::string& text) {
    std::optional<guid> g = guid_from_string(text.c_str());
    if (!g) throw CommandError("not a GUID: " + text);
    return *g;
}

std::vector<uint8_t> parse_hex(const std::string& text) {
    // Rejecting odd lengths first guarantees text[i + 1] exists in the loop.
    if (text.size() % 2) throw CommandError("not hex bytes: " + text);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            throw CommandError("not hex bytes: " + text);
        out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    // High nibble first: the byte 0x3c becomes "3c".
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace orvex::app
