// The dialogs' rules that need no window.
#include <gtest/gtest.h>

#include "kestrova/ui/ui_rules.h"

namespace kestrova {
namespace {

// Each case must come back with its width and height unchanged. "right" is 400 wide and ends at
// 2200, so it shifts left until its right edge is 1920, giving 1520..1920. When a rectangle is
// wider than the screen, the right edge wins: 4000 wide gives -2080..1920. Likewise 1510 tall
// gives -430..1080.
TEST(ClampToScreen, MovesOntoTheScreenWithoutResizing) {
    const ScreenRect screen{-1280, 0, 1920, 1080};  // two monitors, the left one at negative x
    struct Case {
        const char* what;
        ScreenRect in, out;
        bool moved;
    } cases[] = {
        {"inside", {100, 100, 500, 400}, {100, 100, 500, 400}, false},
        {"left", {-1400, 100, -1000, 400}, {-1280, 100, -880, 400}, true},
        {"right", {1800, 100, 2200, 400}, {1520, 100, 1920, 400}, true},
        {"top", {100, -50, 500, 250}, {100, 0, 500, 300}, true},
        {"bottom", {100, 900, 500, 1200}, {100, 780, 500, 1080}, true},
        {"corner", {-2000, -100, -1700, 100}, {-1280, 0, -980, 200}, true},
        {"wider than the screen", {-1500, 10, 2500, 20}, {-2080, 10, 1920, 20}, true},
        {"taller than the screen", {0, -10, 10, 1500}, {0, -430, 10, 1080}, true},
        {"touching the edges", {-1280, 0, 1920, 1080}, {-1280, 0, 1920, 1080}, false},
    };
    for (const Case& c : cases) {
        ScreenRect r = c.in;
        // The return value tells whether anything moved; a rectangle that already touches every
        // edge counts as not moved.
        EXPECT_EQ(clamp_rect_to(r, screen), c.moved) << c.what;
        EXPECT_EQ(r, c.out) << c.what;
    }
}

// Only plain decimal digits are accepted. A sign, a space, a letter or any value past 4294967295
// gives 0, so 4294967296, one more than the 32-bit maximum, reads as 0 just as bad text does.
TEST(DigitField, EmptyBadOrOversizedTextIsZero) {
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {{"", 0},
                 {"0", 0},
                 {"42", 42},
                 {"007", 7},
                 {"4294967295", 4294967295u},
                 {"4294967296", 0},
                 {"99999999999999999999999", 0},
                 {"12a", 0},
                 {"-1", 0},
                 {" 1", 0}};
    for (const Case& c : cases) EXPECT_EQ(parse_unsigned32(c.text), c.value) << '"' << c.text << '"';
}

// Leading zeros do not count against the length: the 21-character text with a leading 0 still
// reads as the maximum. A value one or five past the maximum, or a 21-digit number, gives 0.
TEST(DigitField, SixtyFourBitFieldsTakeTheWholeRangeAndNothingPast) {
    struct Case {
        const char* text;
        uint64_t value;
    } cases[] = {{"", 0},
                 {"4294967295", 4294967295u},
                 {"4294967296", uint64_t(1) << 32},
                 {"5000000000", 5000000000u},
                 {"18446744073709551615", UINT64_MAX},
                 {"018446744073709551615", UINT64_MAX},
                 {"18446744073709551616", 0},
                 {"18446744073709551620", 0},
                 {"99999999999999999999", 0},
                 {"184467440737095516150", 0},
                 {"5x", 0}};
    for (const Case& c : cases) EXPECT_EQ(parse_unsigned64(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kestrova
