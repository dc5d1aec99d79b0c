// One table per platform function, run in both builds: natively against our portable bodies,
// in the win32 build against the system's (StrCmpLogicalW, CharLowerW). Passing in both shows
// that the portable bodies agree with the system.
#include <gtest/gtest.h>

#include <string>

#include "host/platform.h"

namespace orvex {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

struct LogicalCase {
    const char16_t* a;
    const char16_t* b;
    int expected;  // sign of compare_logical(a, b)
};

const LogicalCase logical_cases[] = {
    // numbers compare by value
    {u"2", u"10", -1},
    {u"file2", u"file10", -1},
    {u"file10", u"file9", 1},
    {u"track 9 b", u"track 10 a", -1},
    {u"x2y10", u"x2y9", 1},
    {u"12345", u"12346", -1},
    // letter case is ignored
    {u"ABC", u"abc", 0},
    {u"abc", u"ABD", -1},
    {u"B", u"a", 1},
    {u"Album", u"album 2", -1},
    // equal keys are equal
    {u"Disc 1 - 02", u"Disc 1 - 02", 0},
    {u"same", u"same", 0},
    // leading zeros do not change a number's value
    {u"007", u"8", -1},
    {u"010", u"9", 1},
    {u"a007b", u"a7c", -1},
    // digits sort before letters
    {u"1", u"a", -1},
    {u"a", u"1", 1},
    {u"a1", u"aa", -1},
    {u"9z", u"z9", -1},
    // mixed
    {u"Disc 1 - 02", u"disc 1 - 10", -1},
    {u"v1.10", u"v1.9", 1},
    {u"abc2def", u"ABC2DEF", 0},
    {u"abc", u"abcd", -1},
    // empty
    {u"", u"", 0},
    {u"", u"a", -1},
    {u"1", u"", 1},
};

TEST(Platform, CompareLogical) {
    for (const auto& c : logical_cases) {
        const std::u16string a = c.a, b = c.b;
        const std::string shown = std::string(a.begin(), a.end()) + " | " + std::string(b.begin(), b.end());
        EXPECT_EQ(sign(compare_logical(c.a, c.b)), c.expected) << shown;
        EXPECT_EQ(sign(compare_logical(c.b, c.a)), -c.expected) << shown << " (swapped)";
    }
}

struct LowerCase {
    uint32_t c;
    uint32_t lower;
};

const LowerCase lower_cases[] = {
    {'A', 'a'},       {'Z', 'z'}, {'a', 'a'}, {'0', '0'}, {'@', '@'}, {'[', '['}, {0x00C4, 0x00E4},  // Ä
    {0x00D6, 0x00F6},                                                                                // Ö
    {0x00D7, 0x00D7},  // multiplication sign has no case
    {0x00DE, 0x00FE},  // Þ
    {0x00DF, 0x00DF},  // ß stays
    {0x00E9, 0x00E9},  // é already small
    {0x0100, 0x0101},  // Ā
    {0x0141, 0x0142},  // Ł
    {0x0178, 0x00FF},  // Ÿ
    {0x017D, 0x017E},  // Ž
    {0x0391, 0x03B1},  // Α
    {0x03A3, 0x03C3},  // Σ
    {0x03A9, 0x03C9},  // Ω
    {0x0401, 0x0451},  // Ё
    {0x0410, 0x0430},  // А
    {0x042F, 0x044F},  // Я
    {0x0430, 0x0430},  // а stays
    {0x0462, 0x0463},  // Ѣ
    {0x0531, 0x0561},  // Armenian Ա
    {0x1EA0, 0x1EA1},  // Ạ
    {0xFF21, 0xFF41},  // full-width A
    {0x4E2D, 0x4E2D},  // 中 has no case
    {0x20AC, 0x20AC},  // €
};

TEST(Platform, CharLower) {
    for (const auto& c : lower_cases) EXPECT_EQ(char_lower(c.c), c.lower) << std::hex << "U+" << c.c;
}

TEST(Platform, CharLowerLeavesCodePointsOutsideTheBasicPlaneAlone) {
    EXPECT_EQ(char_lower(0x10400), 0x10400u);  // Deseret capital: beyond the function's range
}

}  // namespace
}  // namespace orvex
