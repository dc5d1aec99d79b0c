#pragma once
// The two platform calls the portable code needs. The win32 build uses the system
// (StrCmpLogicalW, CharLowerW); the native build has equivalents of ours.
#include <cstdint>

namespace orvex {

// Logical comparison of two zero-terminated UTF-16 texts: digit runs compare as numbers,
// letters without regard to case. Negative, 0 or positive.
int compare_logical(const char16_t* a, const char16_t* b);

// Lower-case mapping of one character of the Basic Multilingual Plane (c < 0x10000).
uint32_t char_lower(uint32_t c);

}  // namespace orvex
