#pragma once
// Texts at the UTF-16 Windows calls (win32 only; wchar_t is UTF-16 there).
#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>

#include "orvex/shared/utf16.h"

namespace orvex::shared {

inline std::wstring to_wide(std::string_view text) {
    std::u16string u = to_utf16(text);
    return std::wstring(u.begin(), u.end());
}

inline std::string from_wide(const wchar_t* text, size_t length) {
    return to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

// A UTF-8 argument as a Windows call takes it; a null text stays null.
class WideArg {
public:
    explicit WideArg(const char* text) : null_(text == nullptr) {
        if (text) text_ = to_wide(text);
    }
    const wchar_t* get() const { return null_ ? nullptr : text_.c_str(); }
    const wchar_t* get_or_empty() const { return text_.c_str(); }

private:
    bool null_;
    std::wstring text_;
};

}  // namespace orvex::shared
