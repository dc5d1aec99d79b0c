#pragma once
// Text helpers of the title-formatting and search languages: letter case, character
// counts and the numbers the languages read out of texts. All text is UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::core {

// Appends `text` with every character mapped to lower case.
void append_lower(std::string& out, std::string_view text);
std::string to_lower(std::string_view text);
// Appends `text` with every character mapped to upper case (Latin, Greek and Cyrillic).
void append_upper(std::string& out, std::string_view text);
uint32_t char_upper(uint32_t c);

// Whether `text` equals `folded` without regard to case; `folded` is already lower case.
bool equals_folded(std::string_view text, std::string_view folded);
// Matches all of `text` without regard to case against `folded` (lower case) from byte `at`,
// moving `at` past the matched part, so that a value can be compared piece by piece. The
// pieces must not end inside a character (see below), or the comparison could differ from
// that of the joined value.
bool consume_folded(std::string_view text, std::string_view folded, size_t& at);
// Whether the last character of `text` is cut short (a following text could complete it).
bool ends_inside_character(std::string_view text);
// Whether `folded` (lower case) occurs in `text` without regard to case.
bool contains_folded(std::string_view text, std::string_view folded);

// Number of characters (code points) in `text`.
size_t char_count(std::string_view text);
// Byte length of the first `n` characters of `text` (all of it when it is shorter).
size_t char_prefix_bytes(std::string_view text, size_t n);

// The integer at the start of `text`: an optional '-' or '+' and decimal digits, parsing
// stops at the first other character; no digits gives 0. Saturates at the int64 range.
int64_t leading_integer(std::string_view text);
// The number at the start of `text` (sign, digits, optional fraction). False when the text
// does not start with one.
bool leading_number(std::string_view text, double& value);
// Whether the whole of `text` is one number (as above, nothing after it).
bool whole_number(std::string_view text, double& value);

void append_integer(std::string& out, int64_t value);

}  // namespace orvex::core
