#include "orvex/core/fs_path.h"

namespace orvex::core {

std::filesystem::path to_fs_path(std::string_view utf8) {
    std::u8string text(utf8.size(), u8'\0');
    for (size_t i = 0; i < utf8.size(); ++i) text[i] = char8_t(utf8[i]);
    return std::filesystem::path(text);
}

std::string from_fs_path(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace orvex::core
