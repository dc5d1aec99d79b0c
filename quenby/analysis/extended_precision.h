#pragma once
// Note frequencies, the band planning and the band values are worked out in long double, which
// is only wider than double if the x87 unit keeps 64 mantissa bits. A host built with the usual Windows
// runtime runs its threads with the precision control at 53 bits, so the analysis sets 64 for
// its own computation and gives the caller's setting back afterwards. Other processors have no
// such control, and nothing needs doing there.
#include <cstdint>

namespace quenby {

class ExtendedPrecision {
public:
#if defined(__i386__) || defined(__x86_64__)
    ExtendedPrecision() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_) : : "memory");
        const uint16_t extended = uint16_t(saved_ | precision_bits);
        if (extended != saved_) __asm__ volatile("fldcw %0" : : "m"(extended) : "memory");
    }
    ~ExtendedPrecision() { __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory"); }
#else
    ExtendedPrecision() = default;
#endif
    ExtendedPrecision(const ExtendedPrecision&) = delete;
    ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;

private:
#if defined(__i386__) || defined(__x86_64__)
    static constexpr uint16_t precision_bits = 0x0300;  // precision control 11: 64-bit mantissa
    uint16_t saved_ = 0;
#endif
};

}  // namespace quenby
