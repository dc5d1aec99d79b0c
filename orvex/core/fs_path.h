#pragma once
// UTF-8 texts to file-system paths and back. Paths cross the host interface as UTF-8; on
// Windows a plain std::string would be read in the ANSI code page instead.
#include <filesystem>
#include <string>
#include <string_view>

namespace orvex::core {

std::filesystem::path to_fs_path(std::string_view utf8);
// For opening a file or listing a folder through the system: on Windows a path too long for
// MAX_PATH becomes a \\?\ path, absolute and with backslashes. std::filesystem's queries do
// not take those (the runtime's stat refuses the '?'); elsewhere it is to_fs_path().
std::filesystem::path to_long_fs_path(std::string_view utf8);
std::string from_fs_path(const std::filesystem::path& path);

}  // namespace orvex::core
