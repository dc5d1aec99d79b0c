#pragma once
// The file dialogs' filter list: "Name|pattern|Name|pattern" in, the system's form out
// (each name and pattern followed by a zero, the list ended by a second zero).
#include <string>
#include <string_view>

namespace orvex::shared {

// A name without a pattern is dropped; an empty list gives an empty result (no filter).
std::u16string make_file_filter(std::string_view filters);

}  // namespace orvex::shared
