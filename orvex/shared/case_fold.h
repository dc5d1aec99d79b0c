#pragma once
// Simple case folding of one code point, the same in both builds (no system call), so the
// UTF-8 comparison orders names identically natively and under Windows.
#include <cstdint>

namespace orvex::shared {

// The lower-case partner of `c` where the common scripts (Latin, Greek, Cyrillic, Armenian,
// Georgian, full-width Latin, Roman numerals, circled letters) have one; otherwise `c`.
uint32_t fold_case(uint32_t c);

}  // namespace orvex::shared
