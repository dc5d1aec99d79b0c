#include <gtest/gtest.h>

#include "orvex/shared/shared.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

struct Case {
    const char* a;
    const char* b;
    int expected;
};

const Case cases[] = {
    {"abc", "ABC", 0},
    {"Pool", "pool", 0},
    {"alpha", "Alpha", 0},
    {"A", "b", -1},  // case ignored: not byte order, where 'A' < 'b' but also 'B' < 'a'
    {"B", "a", 1},
    {"abc", "abd", -1},
    {"abc", "ab", 1},
    {"", "", 0},
    {"", "a", -1},
    {"\xC3\x84pfel", "\xC3\xA4PFEL", 0},                          // Äpfel / äPFEL
    {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 0},                // Été / éTÉ
    {"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86", 0},  // ΣΟΦ / σοφ
    {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80", 0},  // МИР / мир
    {"\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "\xC5\x82\xC3\x93"
     "D\xC5\xB9",
     0},                                  // Łódź / łÓDŹ
    {"\xEF\xBC\xA1", "\xEF\xBD\x81", 0},  // full-width A / a
    {"stra\xC3\x9F"
     "e",
     "STRASSE", 1},                                // ß is one letter, not "ss"
    {"z", "\xC3\xA4", -1},                         // code point order after folding
    {"\xE4\xB8\xAD", "\xE4\xB8\xAD", 0},           // 中
    {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB6", -1},  // four-byte sequences
};

TEST(StricmpUtf8, Table) {
    for (const auto& c : cases) {
        EXPECT_EQ(sign(stricmp_utf8(c.a, c.b)), c.expected) << c.a << " | " << c.b;
        EXPECT_EQ(sign(stricmp_utf8(c.b, c.a)), -c.expected) << c.b << " | " << c.a << " (swapped)";
    }
}

TEST(StricmpUtf8, NullIsEmpty) {
    EXPECT_EQ(stricmp_utf8(nullptr, nullptr), 0);
    EXPECT_EQ(stricmp_utf8(nullptr, ""), 0);
    EXPECT_LT(stricmp_utf8(nullptr, "a"), 0);
    EXPECT_GT(stricmp_utf8("a", nullptr), 0);
}

TEST(StricmpUtf8, MalformedBytesStayDistinctAndNeverOverrun) {
    // Different stray bytes must not compare equal, and a sequence cut by the terminator
    // must not read past it.
    EXPECT_NE(stricmp_utf8("a\x80", "a\x81"), 0);
    EXPECT_NE(stricmp_utf8("\xC3", "\xC4"), 0);
    EXPECT_EQ(stricmp_utf8("x\xE2\x82", "X\xE2\x82"), 0);
    EXPECT_NE(stricmp_utf8("\xC0\xAF", "/"), 0);  // overlong form is not the character
    EXPECT_EQ(stricmp_utf8("\xF0", "\xF0"), 0);
}

TEST(StricmpUtf8, IsAConsistentOrderForSorting) {
    const char* names[] = {"beta", "Alpha", "\xC3\x84rger", "alpha", "Gamma", "\xCE\xB2\xCE\xB7\xCF\x84\xCE\xB1", "10",
                           "9",    ""};
    for (const char* x : names)
        for (const char* y : names)
            for (const char* z : names) {
                if (stricmp_utf8(x, y) < 0 && stricmp_utf8(y, z) < 0) {
                    EXPECT_LT(stricmp_utf8(x, z), 0) << x << " < " << y << " < " << z;
                }
                if (stricmp_utf8(x, y) == 0 && stricmp_utf8(y, z) == 0) {
                    EXPECT_EQ(stricmp_utf8(x, z), 0) << x << " = " << y << " = " << z;
                }
            }
}

}  // namespace
