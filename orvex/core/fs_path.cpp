#include "orvex/core/fs_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvex::core {

std::filesystem::path to_fs_path(std::string_view utf8) {
    std::u8string text(utf8.size(), u8'\0');
    for (size_t i = 0; i < utf8.size(); ++i) text[i] = char8_t(utf8[i]);
    return std::filesystem::path(text);
}

std::filesystem::path to_long_fs_path(std::string_view utf8) {
    std::filesystem::path path = to_fs_path(utf8);
#ifdef _WIN32
    const std::wstring& given = path.native();
    // Folders stop short of MAX_PATH by the room of an 8.3 file name.
    if (given.size() < MAX_PATH - 12 || given.rfind(L"\\\\?\\", 0) == 0) return path;
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    // If the full path cannot be obtained, the given path is returned rather than failing.
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD got = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (got == 0 || got >= size) return path;
    full.resize(got);
    // A network path \\server\share becomes \\?\UNC\server\share.
    if (full.rfind(L"\\\\", 0) == 0) return std::filesystem::path(L"\\\\?\\UNC\\" + full.substr(2));
    return std::filesystem::path(L"\\\\?\\" + full);
#else
    return path;
#endif
}

std::string from_fs_path(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace orvex::core
