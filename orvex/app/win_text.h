#pragma once
// UTF-8 inside the host, UTF-16 at the Windows calls.
#include <windows.h>

#include <string>
#include <string_view>

#include "host/utf8.h"

namespace orvex::app {

inline std::wstring widen(std::string_view text) {
    std::u16string u = utf8_to_utf16(text);
    return std::wstring(u.begin(), u.end());
}

inline std::string narrow(std::wstring_view text) {
    return utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

// The system's message for an error code, without the trailing line break.
inline std::string system_error_text(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n ? narrow(std::wstring_view(buffer, n)) : "error " + std::to_string(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace orvex::app
