/*
 * Checks how the help file's path is built. join_path puts the relative help path after a folder,
 * and help_file_path_for drops the component's file name and joins what is left of its path.
 */
#include "kestrova/integration/help_file.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

struct JoinCase {
    const char* folder;
    const char* expected;
};

class JoinTable : public testing::TestWithParam<JoinCase> {};

// Slash and bar count as ending separators, but a bare drive such as "C:" does not, so it gains a
// backslash. An empty folder leaves the relative path as it is.
TEST_P(JoinTable, OneBackslashUnlessTheFolderIsEmptyOrEndsInASeparator) {
    EXPECT_EQ(join_path(GetParam().folder, "help\\kestrova_help.html"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, JoinTable,
    testing::Values(JoinCase{"", "help\\kestrova_help.html"},
                    JoinCase{"C:\\orvex\\components", "C:\\orvex\\components\\help\\kestrova_help.html"},
                    JoinCase{"C:\\orvex\\components\\", "C:\\orvex\\components\\help\\kestrova_help.html"},
                    JoinCase{"/opt/orvex/", "/opt/orvex/help\\kestrova_help.html"},
                    JoinCase{"pack.zip|", "pack.zip|help\\kestrova_help.html"},
                    JoinCase{"C:", "C:\\help\\kestrova_help.html"}));

struct PathCase {
    const char* component;
    const char* expected;
};

class HelpPathTable : public testing::TestWithParam<PathCase> {};

TEST_P(HelpPathTable, HelpFileSitsInTheHelpFolderBesideTheComponent) {
    EXPECT_EQ(help_file_path_for(GetParam().component), GetParam().expected);
}

// The folder keeps its own separator style, so a folder ending in a slash yields a mixed path such
// as Z:/stage/components/help\kestrova_help.html.
INSTANTIATE_TEST_SUITE_P(
    Components, HelpPathTable,
    testing::Values(PathCase{"C:\\Orvex\\components\\kestrova.dll", "C:\\Orvex\\components\\help\\kestrova_help.html"},
                    PathCase{"Z:/stage/components/kestrova.dll", "Z:/stage/components/help\\kestrova_help.html"},
                    PathCase{"\\\\server\\share\\kestrova.dll", "\\\\server\\share\\help\\kestrova_help.html"},
                    PathCase{"/kestrova.dll", "/help\\kestrova_help.html"},
                    // No folder at all: the help file is looked up relative to the current one.
                    PathCase{"kestrova.dll", "help\\kestrova_help.html"}, PathCase{"", "help\\kestrova_help.html"}));

}  // namespace
}  // namespace kestrova
