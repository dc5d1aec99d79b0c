/*
 * Tests the titleformat compiler together with a track's format_title, over three fixture tracks.
 * It checks field values, bracket sections, quoting, compile failures and their reported
 * positions, and the nesting limit. It also checks live-object counting, refusal of script objects
 * the compiler did not make, and many threads formatting through one shared compiled script. Most
 * tests go through compile() and then format(). A failed compile leaves a null pointer, which
 * format_title refuses, so it shows up as failed expectations rather than a crash.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "orvex/core/live_object.h"
#include "orvex/core/titleformat_compiler.h"
#include "test_track_fixtures.h"

namespace orvex::core {
namespace {

using testing::bare_track;
using testing::kind_of_blue;
using testing::make_track;
using testing::sparse_track;

// A fresh compiler on each call; on failure the expectation names the script and the returned
// pointer stays empty.
service_ptr_t<titleformat_object> compile(const std::string& script) {
    service_impl_single_t<TitleformatCompiler> compiler;
    service_ptr_t<titleformat_object> out;
    EXPECT_TRUE(compiler.compile(out, script.c_str())) << script;
    return out;
}

// With no hook, only the track's own fields answer; the result comes back as std::string so
// EXPECT_EQ can compare it with the literals below.
std::string format(const service_ptr_t<Track>& track, const std::string& script, titleformat_hook* hook = nullptr) {
    string8 out;
    EXPECT_TRUE(track->format_title(hook, out, compile(script), nullptr));
    return out.str();
}

// One script and the output expected from each fixture; "?" marks a field the track does not have.
struct Case {
    const char* script;
    const char* full;    // kind_of_blue()
    const char* sparse;  // sparse_track()
    const char* bare;    // bare_track()
};

class Fields : public ::testing::TestWithParam<Case> {};

TEST_P(Fields, Format) {
    const Case& c = GetParam();
    EXPECT_EQ(format(kind_of_blue(), c.script), c.full) << c.script;
    EXPECT_EQ(format(sparse_track(), c.script), c.sparse) << c.script;
    EXPECT_EQ(format(bare_track(), c.script), c.bare) << c.script;
}

// "%%" is an empty field name and prints "?" like any missing field. bare_track's path "noslash"
// has no separator, so %directoryname% is empty while %filename% and %title% give the whole path.
INSTANTIATE_TEST_SUITE_P(
    Titleformat, Fields,
    ::testing::Values(Case{"%artist%", "Miles Davis", "Nobody", "?"}, Case{"%ArTiSt%", "Miles Davis", "Nobody", "?"},
                      Case{"%genre%/%date%", "Jazz/1959", "?/?", "?/?"},
                      Case{"%title%", "So What", "untitled.take", "noslash"},
                      Case{"%album artist%", "Miles Davis Sextet", "Nobody", "?"},
                      Case{"%tracknumber%", "01", "03", "?"}, Case{"%length%", "9:06", "1:00", "0:00"},
                      Case{"%length_seconds%", "546", "60", "0"}, Case{"%filesize%", "53123456", "1000", "0"},
                      Case{"%path%", "C:\\Music\\Miles Davis\\Kind of Blue\\01 So What.flac",
                           "/music/misc/untitled.take.wav", "noslash"},
                      Case{"%filename%", "01 So What", "untitled.take", "noslash"},
                      Case{"%directoryname%", "Kind of Blue", "misc", ""}, Case{"%%", "?", "?", "?"},
                      Case{"plain text", "plain text", "plain text", "plain text"}, Case{"", "", "", ""}));

// The stored text comes back as it is: three digits are not cut to two, and "A1" is not parsed as
// a number.
TEST(TitleformatFields, TracknumberKeepsLongAndNonNumericValues) {
    EXPECT_EQ(format(make_track("x", 0, 0, {{"tracknumber", "12"}}), "%tracknumber%"), "12");
    EXPECT_EQ(format(make_track("x", 0, 0, {{"tracknumber", "123"}}), "%tracknumber%"), "123");
    EXPECT_EQ(format(make_track("x", 0, 0, {{"tracknumber", "A1"}}), "%tracknumber%"), "A1");
}

// 3725.2 s is 62 min 5.2 s: minutes are not folded into hours and the fraction is dropped; a
// negative length prints 0:00.
TEST(TitleformatFields, LongLengthsCountMinutes) {
    EXPECT_EQ(format(make_track("x", 3725.2, 0, {}), "%length%"), "62:05");
    EXPECT_EQ(format(make_track("x", -5, 0, {}), "%length%"), "0:00");
}

// The extension is cut only at a dot in the last path component, and a leading dot does not start
// one; a file at the root has an empty directory name.
TEST(TitleformatFields, FileNameWithoutExtensionOnlyFromTheLastComponent) {
    EXPECT_EQ(format(make_track("/a.dir/file", 0, 0, {}), "%filename%"), "file");
    EXPECT_EQ(format(make_track("/a/.hidden", 0, 0, {}), "%filename%"), ".hidden");
    EXPECT_EQ(format(make_track("/top.wav", 0, 0, {}), "%directoryname%"), "");
}

struct Syntax {
    const char* script;
    const char* full;
    const char* sparse;
};

class Sections : public ::testing::TestWithParam<Syntax> {};

TEST_P(Sections, Format) {
    const Syntax& c = GetParam();
    EXPECT_EQ(format(kind_of_blue(), c.script), c.full) << c.script;
    EXPECT_EQ(format(sparse_track(), c.script), c.sparse) << c.script;
}

// A section prints if any field inside it was found, so "[%date% %comment%]" keeps its "?". For
// sparse_track the inner "[(%date%)]" drops while the outer section keeps its space. In
// "$if(1,a,b''',c')" the literal "1" counts as false, so the else branch "b" + "'" + ",c" gives
// "b',c".
INSTANTIATE_TEST_SUITE_P(Titleformat, Sections,
                         ::testing::Values(Syntax{"[%album% - ]%title%", "Kind of Blue - So What", "untitled.take"},
                                           Syntax{"[%comment%]x", "x", "x"}, Syntax{"[no field here]", "", ""},
                                           Syntax{"[%artist% [(%date%)]]", "Miles Davis (1959)", "Nobody "},
                                           Syntax{"[%date% %comment%]", "1959 ?", ""},
                                           Syntax{"'%artist%'", "%artist%", "%artist%"},
                                           Syntax{"'[$x(]'", "[$x(]", "[$x(]"}, Syntax{"it''s", "it's", "it's"},
                                           Syntax{"'it''s'", "it's", "it's"}, Syntax{"''", "'", "'"},
                                           Syntax{"''''", "''", "''"}, Syntax{"a]b,c)d(", "a]b,c)d(", "a]b,c)d("},
                                           Syntax{"$if(%artist%,[%album%],none)", "Kind of Blue", ""},
                                           Syntax{"$if(1,a,b''',c')", "b',c", "b',c"},
                                           Syntax{"$if(%date%,[%date%,x],y)", "1959,x", "y"}));

// Each must fail and leave out invalid, including brackets or quotes left open inside a function's
// arguments.
TEST(TitleformatCompile, RejectsUnterminatedAndBareNames) {
    service_impl_single_t<TitleformatCompiler> compiler;
    for (const char* bad : {"%artist", "abc %", "'abc", "x'", "[abc", "[%a%", "[[x]", "$if(a,b", "$if(", "$if", "$if x",
                            "$(a)", "$", "a$", "$if(a,[b)", "$if(a,$lower(b)", "$if(a,'b)"}) {
        service_ptr_t<titleformat_object> out;
        EXPECT_FALSE(compiler.compile(out, bad)) << bad;
        EXPECT_FALSE(out.is_valid()) << bad;
    }
}

// A failed compile keeps the earlier object in out, and a null script is refused rather than read
// as empty.
TEST(TitleformatCompile, FailureLeavesTheOutputUntouched) {
    service_impl_single_t<TitleformatCompiler> compiler;
    service_ptr_t<titleformat_object> out = compile("%artist%");
    titleformat_object* before = out.get_ptr();
    EXPECT_FALSE(compiler.compile(out, "[oops"));
    EXPECT_EQ(out.get_ptr(), before);
    EXPECT_FALSE(compiler.compile(out, nullptr));
}

// In "abc [%x% $if(" the reported offset 9 is the '$' of the open call, not the '[' at 4, which
// also never closes.
TEST(TitleformatCompile, ReportsWhereAndWhat) {
    ScriptError error;
    EXPECT_EQ(Script::compile("abc [%x% $if(", error), nullptr);
    EXPECT_EQ(error.position, 9u);
    EXPECT_NE(error.message.find("unterminated ("), std::string::npos) << error.message;
    EXPECT_EQ(Script::compile("ab %x", error), nullptr);
    EXPECT_EQ(error.position, 3u);
    EXPECT_EQ(error.message, "unterminated %");
}

// Exactly max_nesting brackets compile and one more level fails; 5000 open $lower( calls are
// refused as well.
TEST(TitleformatCompile, LimitsNesting) {
    std::string deep(Script::max_nesting, '[');
    deep += std::string(Script::max_nesting, ']');
    service_impl_single_t<TitleformatCompiler> compiler;
    service_ptr_t<titleformat_object> out;
    EXPECT_TRUE(compiler.compile(out, deep.c_str()));
    std::string deeper = "[" + deep + "]";
    EXPECT_FALSE(compiler.compile(out, deeper.c_str()));
    std::string calls;
    for (int i = 0; i < 5000; ++i) calls += "$lower(";
    EXPECT_FALSE(compiler.compile(out, calls.c_str()));
}

// While it is held, a compiled script counts as one LiveObject, and dropping the last pointer at
// the block's end gives the count back.
TEST(TitleformatCompile, ScriptsAreLiveObjects) {
    long before = LiveObject::count();
    {
        auto script = compile("%artist%");
        EXPECT_EQ(LiveObject::count(), before + 1);
    }
    EXPECT_EQ(LiveObject::count(), before);
}

// A script object this host did not make.
class ForeignScript : public titleformat_object {};

// Both a script object from elsewhere and a null one make format_title return false and leave out
// holding "kept".
TEST(TitleformatFormat, ForeignScriptsAreRefused) {
    auto track = kind_of_blue();
    service_ptr_t<titleformat_object> foreign = make_service<ForeignScript>();
    string8 out("kept");
    EXPECT_FALSE(track->format_title(nullptr, out, foreign, nullptr));
    EXPECT_FALSE(track->format_title(nullptr, out, nullptr, nullptr));
    EXPECT_EQ(out.str(), "kept");
}

// format_title replaces out's earlier text rather than appending to it.
TEST(TitleformatFormat, ReplacesTheOutput) {
    string8 out("old text ");
    ASSERT_TRUE(kind_of_blue()->format_title(nullptr, out, compile("%artist%"), nullptr));
    EXPECT_EQ(out.str(), "Miles Davis");
}

// The expected strings are built serially first. Then four threads format all 400 tracks 20 times
// each through the same compiled script, each thread writing only its own row of got.
TEST(TitleformatFormat, ThreadsShareOneScript) {
    std::vector<service_ptr_t<Track>> tracks;
    for (int i = 0; i < 400; ++i)
        tracks.push_back(make_track("/m/" + std::to_string(i) + ".wav", i, i,
                                    {{"artist", "A" + std::to_string(i % 7)}, {"album", "B" + std::to_string(i)}}));
    auto script = compile("$upper(%artist%) - [%album% ]$num(%length_seconds%,4)$if($strcmp(%artist%,A3),!,)");
    std::vector<std::string> expected;
    for (auto& t : tracks) {
        string8 s;
        t->format_title(nullptr, s, script, nullptr);
        expected.push_back(s.str());
    }
    // Track 3 has artist A3, album B3 and length 3: "A3 - " + "B3 " + $num(3,4)="0003" + "!" from
    // the matching $strcmp.
    EXPECT_EQ(expected[3], "A3 - B3 0003!");
    std::vector<std::vector<std::string>> got(4, std::vector<std::string>(tracks.size()));
    std::vector<std::thread> workers;
    for (size_t w = 0; w < got.size(); ++w) {
        workers.emplace_back([&, w] {
            for (int round = 0; round < 20; ++round)
                for (size_t i = 0; i < tracks.size(); ++i) {
                    string8 s;
                    tracks[i]->format_title(nullptr, s, script, nullptr);
                    got[w][i] = s.str();
                }
        });
    }
    for (auto& t : workers) t.join();
    for (auto& g : got) EXPECT_EQ(g, expected);
}

}  // namespace
}  // namespace orvex::core
