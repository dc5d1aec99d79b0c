#include "orvex/shared/utf16.h"

#include "host/utf8.h"

namespace orvex::shared {

// shared.dll is a module of its own, so it carries its own copy of the host's converters.
std::u16string to_utf16(std::string_view text) { return orvex::utf8_to_utf16(text); }

std::string to_utf8(std::u16string_view text) { return orvex::utf16_to_utf8(text); }

}  // namespace orvex::shared
