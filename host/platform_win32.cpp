#include <windows.h>
#include <shlwapi.h>

#include "host/platform.h"

namespace orvex {

int compare_logical(const char16_t* a, const char16_t* b) {
    return StrCmpLogicalW(reinterpret_cast<LPCWSTR>(a), reinterpret_cast<LPCWSTR>(b));
}

uint32_t char_lower(uint32_t c) {
    if (c >= 0x10000) return c;
    // CharLowerW takes a single character in the low word of the pointer argument.
    return uint32_t(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t(c))))) & 0xFFFF;
}

}  // namespace orvex
