// One table per platform function, run in both builds: natively against our portable bodies,
// in the win32 build against the system's (StrCmpLogicalW, CharLowerW). Passing in both shows
// that the portable bodies agree with the system.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/logical_order.h"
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

// The sort's own order must be the one of compare_logical (the system's in the win32 build).
TEST(Platform, LogicalOrderFollowsCompareLogicalOnTheTable) {
    LogicalOrder order;
    for (const auto& c : logical_cases) {
        order.learn(c.a);
        order.learn(c.b);
    }
    order.rank();
    for (const auto& c : logical_cases) {
        const std::u16string a = c.a, b = c.b;
        const std::string shown = std::string(a.begin(), a.end()) + " | " + std::string(b.begin(), b.end());
        EXPECT_EQ(sign(order.compare(a, b)), c.expected) << shown;
        EXPECT_EQ(sign(order.compare(b, a)), -c.expected) << shown << " (swapped)";
    }
}

// Texts of letters in both cases, punctuation that the system collates apart from its code
// order, accented and non-Latin letters, a surrogate pair, and digit runs with leading zeros
// (of up to nine digits: longer ones overflow the system's number in Wine).
std::u16string random_text(std::mt19937& rng) {
    static const std::u16string units =
        u"aAbBzZ  -_|.,'!~{}[]()&+=/\\\u00e9\u00c9\u00df\u00e4\u00c4\u00f8\u0391\u03b1\u0416\u0436\u4e2d\u20ac";
    std::u16string text;
    const size_t length = rng() % 7;
    for (size_t i = 0; i < length; ++i) {
        switch (rng() % 5) {
            case 0:
                for (size_t d = 1 + rng() % 9; d > 0; --d) text += char16_t(rng() % 4 == 0 ? u'0' : u'0' + rng() % 10);
                text += units[rng() % units.size()];  // so that no run grows past nine digits
                break;
            case 1: text += u"\U0001F600"; break;
            default: text += units[rng() % units.size()];
        }
    }
    return text;
}

TEST(Platform, LogicalOrderFollowsCompareLogicalOnManyTexts) {
    std::mt19937 rng(7);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 400; ++i) texts.push_back(random_text(rng));
    // Near neighbours too, so that long equal prefixes are compared past them.
    for (int i = 0; i < 400; ++i) texts.push_back(texts[size_t(i)] + random_text(rng));
    LogicalOrder order;
    for (const auto& t : texts) order.learn(t);
    order.rank();
    int differences = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i % 7; j < texts.size(); j += 7) {
            const int expected = sign(compare_logical(texts[i].c_str(), texts[j].c_str()));
            if (sign(order.compare(texts[i], texts[j])) != expected && ++differences <= 5)
                ADD_FAILURE() << "texts " << i << " and " << j << ": expected " << expected;
        }
    }
    EXPECT_EQ(differences, 0);
}

// A comparison by the first differing character without regard to case, as Wine's
// StrCmpLogicalW and our portable body make it outside digit runs: with it the order ranks the
// characters and compares digit runs itself.
int by_characters(const char16_t* a, const char16_t* b) {
    for (; *a && char_lower(*a) == char_lower(*b); ++a, ++b) {
    }
    return sign(int(char_lower(*a)) - int(char_lower(*b)));
}

TEST(Platform, LogicalOrderComparesLongDigitRunsByValue) {
    LogicalOrder order(by_characters);
    order.learn(u"x");
    order.rank();
    EXPECT_LT(order.compare(u"x99999999999", u"x100000000000"), 0);
    EXPECT_EQ(order.compare(u"x000012345678901", u"x12345678901"), 0);
}

// A comparison of whole texts as Windows' own StrCmpLogicalW makes it: hyphens and apostrophes
// are passed over and accents weigh only after the letters (enough of it for the texts below).
int linguistic(const char16_t* a, const char16_t* b) {
    const auto primary = [](const char16_t* t) {
        std::u16string letters;
        for (; *t; ++t)
            if (*t != u'-' && *t != u'\'') letters += *t == u'\u00e9' ? u'e' : char16_t(char_lower(*t));
        return letters;
    };
    const std::u16string x = primary(a), y = primary(b);
    if (x != y) return x < y ? -1 : 1;
    const std::u16string whole_a = a, whole_b = b;
    return whole_a == whole_b ? 0 : whole_a < whole_b ? -1 : 1;
}

// The system may compare either way (Wine by characters, Windows whole texts); the sort relies
// only on its order following the system's, which these texts, ordered differently by the two
// ways, show for the system in use and for a model of each way.
TEST(Platform, LogicalOrderFollowsThePlatformWhicheverWayItCompares) {
    EXPECT_TRUE(LogicalOrder::characterwise(by_characters));
    EXPECT_FALSE(LogicalOrder::characterwise(linguistic));
    const std::u16string texts[] = {u"co-op", u"coo", u"coop", u"a'c", u"ab", u"\u00e9a", u"eb", u"ea"};
    const struct {
        const char* name;
        LogicalOrder::Compare compare;
    } platforms[] = {{"the system", compare_logical}, {"by characters", by_characters}, {"whole texts", linguistic}};
    for (const auto& platform : platforms) {
        LogicalOrder order(platform.compare);
        for (const auto& t : texts) order.learn(t);
        order.rank();
        for (const auto& a : texts)
            for (const auto& b : texts)
                EXPECT_EQ(sign(order.compare(a, b)), sign(platform.compare(a.c_str(), b.c_str())))
                    << platform.name << ": " << std::string(a.begin(), a.end()) << " | "
                    << std::string(b.begin(), b.end());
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
