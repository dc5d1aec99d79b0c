/*
 * Checks titleformat functions and the hook protocol against kind_of_blue(), using format() to
 * compile and then format in one step. The parameterized suites cover conditionals, text,
 * arithmetic, logic and error markers. RecordingHook answers some names and logs every call.
 * Before declining a call it writes junk, so the tests can show that the hook is asked before the
 * built-ins and that a declined call leaves no output. They also show that a hooked function
 * receives its arguments already evaluated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvex/core/titleformat_compiler.h"
#include "test_track_fixtures.h"

namespace orvex::core {
namespace {

using testing::kind_of_blue;

// A fresh compiler on each call; the optional hook goes straight to format_title, which answers
// from the fixture track.
std::string format(const std::string& script, titleformat_hook* hook = nullptr) {
    service_impl_single_t<TitleformatCompiler> compiler;
    service_ptr_t<titleformat_object> compiled;
    EXPECT_TRUE(compiler.compile(compiled, script.c_str())) << script;
    string8 out;
    EXPECT_TRUE(kind_of_blue()->format_title(hook, out, compiled, nullptr));
    return out.str();
}

struct Case {
    const char* script;
    const char* expected;
};

class Functions : public ::testing::TestWithParam<Case> {};

TEST_P(Functions, Evaluate) { EXPECT_EQ(format(GetParam().script), GetParam().expected) << GetParam().script; }

// Fields of kind_of_blue(): artist "Miles Davis", album "Kind of Blue", date 1959,
// tracknumber 1, no comment.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Functions,
    ::testing::Values(Case{"$if(%artist%,yes,no)", "yes"}, Case{"$if(%comment%,yes,no)", "no"},
                      Case{"$if(%comment%,yes)", ""}, Case{"$if(literal text,yes,no)", "no"},
                      Case{"$if([%artist%],yes,no)", "yes"}, Case{"$if(,yes,no)", "no"},
                      Case{"$IF(%artist%,yes,no)", "yes"}, Case{"$if(%artist%,ok,$nosuch())", "ok"},
                      Case{"$if2(%comment%,none)", "none"}, Case{"$if2(%artist%,none)", "Miles Davis"},
                      Case{"$ifequal(5,5,eq,ne)", "eq"}, Case{"$ifequal(5,6,eq,ne)", "ne"},
                      Case{"$ifequal(%tracknumber%,1,eq,ne)", "eq"}, Case{"$ifgreater(10,9,gt,le)", "gt"},
                      Case{"$ifgreater(9,9,gt,le)", "le"}, Case{"$ifgreater(%date%,1958,new,old)", "new"},
                      Case{"[$if(%artist%,x)]", "x"}, Case{"[$if(%comment%,x,y)]", ""}));

// $num pads with zeros after the sign and never cuts; non-numbers count as 0, and a width of 0 or
// less adds no padding. $left, $right and $len count characters rather than bytes: "äbc" has
// length 3, and "Kind of Blue" has 12.
INSTANTIATE_TEST_SUITE_P(
    Text, Functions,
    ::testing::Values(Case{"$num(7,3)", "007"}, Case{"$num(-7,3)", "-007"}, Case{"$num(1234,2)", "1234"},
                      Case{"$num(abc,2)", "00"}, Case{"$num(%tracknumber%,3)", "001"}, Case{"$num(5,-2)", "5"},
                      Case{"$lower(AbC ÄÖ)", "abc äö"}, Case{"$upper(abc äöÿ)", "ABC ÄÖŸ"},
                      Case{"$upper(%album%)", "KIND OF BLUE"}, Case{"$left(abcdef,3)", "abc"},
                      Case{"$left(ab,5)", "ab"}, Case{"$left(äbc,1)", "ä"}, Case{"$left(abc,-1)", ""},
                      Case{"$right(abcdef,2)", "ef"}, Case{"$right(äbc,3)", "äbc"}, Case{"$right(äbc,0)", ""},
                      Case{"$len(äbc)", "3"}, Case{"$len()", "[INVALID $len SYNTAX]"}, Case{"$len(%album%)", "12"},
                      Case{"[$upper(%comment%)]", ""}, Case{"[$left(%album%,4)]", "Kind"}));

// The arithmetic is on 64-bit values. INT64_MAX + 1 wraps to INT64_MIN, INT64_MIN / -1 stays
// INT64_MIN with remainder 0, and a literal that is too large stops at INT64_MAX. Division
// truncates toward zero (-7/2 = -3). A zero divisor is skipped, so $div(100,0,5) = 100/5 = 20, and
// $mod by zero gives 0.
INSTANTIATE_TEST_SUITE_P(Arithmetic, Functions,
                         ::testing::Values(Case{"$add(1,2,3)", "6"}, Case{"$sub(10,3,2)", "5"},
                                           Case{"$mul(-3,4)", "-12"}, Case{"$div(7,2)", "3"}, Case{"$div(-7,2)", "-3"},
                                           Case{"$div(7,0)", "7"}, Case{"$div(100,0,5)", "20"}, Case{"$mod(7,3)", "1"},
                                           Case{"$mod(7,0)", "0"},
                                           Case{"$add(9223372036854775807,1)", "-9223372036854775808"},
                                           Case{"$div(-9223372036854775808,-1)", "-9223372036854775808"},
                                           Case{"$mod(-9223372036854775808,-1)", "0"},
                                           Case{"$add(99999999999999999999,0)", "9223372036854775807"},
                                           Case{"$add(x,2)", "2"}, Case{"$add(%date%,1)", "1960"},
                                           Case{"[$add(%comment%,1)]", ""}, Case{"[$add(%date%,1)]", "1960"}));

// True prints "1" and false prints nothing. Truth means a found field, so the literal "x" is
// false. $stricmp folds case for ä/Ä too, and strings of different length never match.
INSTANTIATE_TEST_SUITE_P(Logic, Functions,
                         ::testing::Values(Case{"$and(%artist%,%album%)", "1"}, Case{"$and(%artist%,%comment%)", ""},
                                           Case{"$or(%comment%,%album%)", "1"}, Case{"$or(%comment%,x)", ""},
                                           Case{"$not(%comment%)", "1"}, Case{"$not(%artist%)", ""},
                                           Case{"$if($and(%artist%,$not(%comment%)),y,n)", "y"},
                                           Case{"[$and(%artist%)]", "1"}, Case{"$strcmp(abc,abc)", "1"},
                                           Case{"$strcmp(abc,ABC)", ""}, Case{"$stricmp(abc,ABC)", "1"},
                                           Case{"$stricmp(ä,Ä)", "1"}, Case{"$stricmp(ab,abc)", ""},
                                           Case{"$if($strcmp(%genre%,Jazz),jazz,other)", "jazz"}));

// A wrong argument count keeps the name as written, as in "$Not". An unknown call empties its
// section even though %artist% exists.
INSTANTIATE_TEST_SUITE_P(Errors, Functions,
                         ::testing::Values(Case{"$nosuch(1)", "[UNKNOWN FUNCTION]"}, Case{"[$nosuch(%artist%)]", ""},
                                           Case{"$if(a)", "[INVALID $if SYNTAX]"},
                                           Case{"$Not(a,b)", "[INVALID $Not SYNTAX]"},
                                           Case{"$add(1)", "[INVALID $add SYNTAX]"},
                                           Case{"$num()", "[INVALID $num SYNTAX]"}));

// A hook that answers some names, records every call, and scribbles before declining so
// that a declined call must leave no trace.
class RecordingHook : public titleformat_hook {
public:
    // Returning true claims the name, and found says whether it counts as found for sections.
    // "artist" overrides a stored tag, and the "JUNK" written before declining must not reach the
    // output.
    bool process_field(string_out& out, const char* name, size_t len, bool& found) override {
        std::string n(name, len);
        fields.push_back(n);
        if (n == "mood") {
            out.add_string("happy");
            found = true;
            return true;
        }
        if (n == "artist") {
            out.set_string("HOOKED");
            found = true;
            return true;
        }
        if (n == "silent") {
            found = false;
            return true;
        }
        out.add_string("JUNK");
        return false;
    }

    // The arguments are read as text through params. "count" claims the call but reports it as not
    // found, and any other name declines after writing "JUNK".
    bool process_function(string_out& out, const char* name, size_t len, titleformat_hook_function_params& params,
                          bool& found) override {
        std::string n(name, len);
        functions.push_back(n);
        std::vector<std::string> args;
        for (size_t i = 0; i < params.get_param_count(); ++i) {
            const char* text = nullptr;
            size_t size = 0;
            params.get_param(i, text, size);
            args.emplace_back(text, size);
        }
        if (n == "twice" && args.size() == 1) {
            out.add_string(args[0] + args[0]);
            found = true;
            return true;
        }
        if (n == "count") {
            out.set_string(std::to_string(args.size()));
            found = false;
            return true;
        }
        out.add_string("JUNK");
        return false;
    }

    std::vector<std::string> fields;
    std::vector<std::string> functions;
};

// %silent% is claimed but not found, so it prints nothing (no "?") and its section drops.
TEST(TitleformatHook, SuppliesAndOverridesFields) {
    RecordingHook hook;
    EXPECT_EQ(format("%mood%", &hook), "happy");
    EXPECT_EQ(format("[%mood%]", &hook), "happy");
    EXPECT_EQ(format("%album% by %artist%", &hook), "Kind of Blue by HOOKED");
    EXPECT_EQ(format("a[%silent%]b", &hook), "ab");
    EXPECT_EQ(format("a%silent%b", &hook), "ab");
}

// Declined names fall through to the track: the missing comment gives "?", and "Album" resolves
// regardless of case. The hook sees each name as written.
TEST(TitleformatHook, DeclinedFieldsFallBackWithoutTrace) {
    RecordingHook hook;
    EXPECT_EQ(format("<%comment%|%Album%>", &hook), "<?|Kind of Blue>");
    EXPECT_EQ(hook.fields, (std::vector<std::string>{"comment", "Album"}));
}

// The hook is offered built-ins by their written names; because it declines, $If and $upper run as
// usual, and only these two calls are recorded.
TEST(TitleformatHook, IsAskedFirstForEveryFunction) {
    RecordingHook hook;
    EXPECT_EQ(format("$If(%album%,$upper(x),n)", &hook), "X");
    EXPECT_EQ(hook.functions, (std::vector<std::string>{"If", "upper"}));
}

// $twice gets "SO WHAT", the evaluated $upper(%title%). $count reports not found, so its section
// drops, but bare it prints its argument count, 0. Declined unknown calls still print the marker.
TEST(TitleformatHook, GetsEvaluatedParameters) {
    RecordingHook hook;
    EXPECT_EQ(format("x$twice($upper(%title%))", &hook), "xSO WHATSO WHAT");
    EXPECT_EQ(format("[$twice(%mood%)]", &hook), "happyhappy");
    EXPECT_EQ(format("[$count(%album%,b,c)]", &hook), "");
    EXPECT_EQ(format("pre $count()", &hook), "pre 0");
    EXPECT_EQ(format("$nosuch(1)", &hook), "[UNKNOWN FUNCTION]");
}

}  // namespace
}  // namespace orvex::core
