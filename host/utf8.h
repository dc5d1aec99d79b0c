#pragma once
// UTF-8 and UTF-16 helpers shared by the components and the host.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex {

// Decodes the code point at text[pos] and advances pos. A malformed sequence yields
// U+FFFD and advances by one byte, so callers always make progress.
uint32_t utf8_decode(std::string_view text, size_t& pos);
void utf8_append(std::string& out, uint32_t code_point);

std::u16string utf8_to_utf16(std::string_view text);
// The same appended to `out`.
void append_utf16(std::u16string& out, std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace orvex
