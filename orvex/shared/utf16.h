#pragma once
// UTF-8 to UTF-16 and back for the Windows calls. Malformed UTF-8 becomes U+FFFD; a lone
// surrogate in UTF-16 becomes U+FFFD.
#include <string>
#include <string_view>

namespace orvex::shared {

std::u16string to_utf16(std::string_view text);
std::string to_utf8(std::u16string_view text);

}  // namespace orvex::shared
