/*
 * make_file_filter turns a UTF-8 list of the form name|pattern|... into UTF-16, with a zero after
 * each part and one more at the end; a trailing name that has no pattern is dropped.
 */
#include "orvex/shared/file_filter.h"

#include <gtest/gtest.h>

namespace orvex::shared {
namespace {

TEST(FileFilter, PairsBecomeTheDoubleZeroForm) {
    // The explicit length is needed because the literal holds embedded zeros, where a plain
    // pointer would stop at the first one.
    EXPECT_EQ(make_file_filter("All files|*.*|Configuration files (*.cfg)|*.cfg"),
              std::u16string(u"All files\0*.*\0Configuration files (*.cfg)\0*.cfg\0\0", 49));
}

TEST(FileFilter, EdgeCases) {
    EXPECT_EQ(make_file_filter(""), u"");
    EXPECT_EQ(make_file_filter("Name only"), u"");  // a name without a pattern is dropped
    EXPECT_EQ(make_file_filter("A|*.a|"), std::u16string(u"A\0*.a\0\0", 7));
    EXPECT_EQ(make_file_filter("A|*.a|B"), std::u16string(u"A\0*.a\0\0", 7));
    EXPECT_EQ(make_file_filter("Bilder|*.png;*.jpg"), std::u16string(u"Bilder\0*.png;*.jpg\0\0", 20));
}

TEST(FileFilter, TextIsConvertedFromUtf8) {
    EXPECT_EQ(make_file_filter("Fichiers \xC3\xA9t\xC3\xA9|*.cfg"),
              std::u16string(u"Fichiers \u00E9t\u00E9\0*.cfg\0\0", 20));
}

}  // namespace
}  // namespace orvex::shared
