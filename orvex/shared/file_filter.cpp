/*
 * Splits the bar-separated filter list and joins its name and pattern pairs into the dialog's
 * zero-separated UTF-16 form.
 */
#include "orvex/shared/file_filter.h"

#include <vector>

#include "orvex/shared/utf16.h"

namespace orvex::shared {

std::u16string make_file_filter(std::string_view filters) {
    std::vector<std::string_view> parts;
    while (!filters.empty()) {
        size_t bar = filters.find('|');
        parts.push_back(filters.substr(0, bar));
        if (bar == std::string_view::npos) break;
        filters.remove_prefix(bar + 1);
    }
    std::u16string out;
    // Only whole pairs are kept: "A|*.a|B" splits into A, *.a and B, and gives A\0*.a\0\0 with B
    // dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        out += to_utf16(parts[i]);
        out += u'\0';
        out += to_utf16(parts[i + 1]);
        out += u'\0';
    }
    if (!out.empty()) out += u'\0';
    return out;
}

}  // namespace orvex::shared
