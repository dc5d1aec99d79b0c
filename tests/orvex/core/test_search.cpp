/*
 * Tests the search query language: SearchFilterManager turns a query string into a filter, and the
 * fixture runs each filter over six tracks numbered from 1, both through test_multi and one track
 * at a time, requiring the two to agree. Parameterized suites cover operators, field names,
 * precedence, quoted title-format scripts and escaping, and a second set checks the messages of
 * invalid queries. Further tests cover repeated group-script queries on a list that changes, deep
 * nesting, null input, filter lifetimes counted by LiveObject, tracks implemented outside the
 * host, and lookup of the services through a registry installed as the core.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core_api.h"
#include "host/exceptions.h"
#include "host/titleformat.h"
#include "orvex/core/live_object.h"
#include "orvex/core/search_filter_manager.h"
#include "orvex/core/titleformat_services.h"
#include "test_track_fixtures.h"

namespace orvex::core {
namespace {

using testing::make_track;

// Tracks numbered from 1; each test names the numbers it expects to match.
class Search : public ::testing::Test {
protected:
    Search() {
        // Track 1 has backslash separators and a tracknumber stored as "1"; track 3 has a comment
        // that is present but empty, track 4 a non-ASCII artist and a full date, track 5 no tags
        // at all, and track 6 an album of quotes, a backslash and query keywords, with a date that
        // is no number.
        add("C:\\Music\\Miles Davis\\Kind of Blue\\01 So What.flac", 545,
            {{"artist", "Miles Davis"},
             {"album", "Kind of Blue"},
             {"title", "So What"},
             {"genre", "Jazz"},
             {"date", "1959"},
             {"tracknumber", "1"}});
        add("/m/who.wav", 230, {{"artist", "The Who"}, {"album", "Who's Next"}, {"genre", "Rock"}, {"date", "1971"}});
        add("/m/acdc.wav", 300,
            {{"artist", "AC/DC"}, {"album", "Back in Black"}, {"genre", "Rock"}, {"date", "1980"}, {"comment", ""}});
        add("/m/bjork.wav", 301.5,
            {{"artist", "Björk"}, {"album", "Post"}, {"genre", "Rock and Roll"}, {"date", "1995-06-13"}});
        add("/music/untitled.wav", 10, {});
        add("/m/odd.wav", 60, {{"album", "Say \"Hi\" \\ (AND) OR NOT"}, {"album artist", "Various"}, {"date", "n/a"}});
    }

    void add(const char* path, double length, const testing::Meta& meta) {
        // File size is whole seconds times 1000: 230 gives 230000 for track 2, and 301.5 gives
        // 301000 for track 4.
        auto t = make_track(path, length, static_cast<uint64_t>(length) * 1000, meta);
        list_.add_item(t.get_ptr());
    }

    // The 1-based numbers of the matching tracks, comma-separated.
    std::string matches(const std::string& query) {
        auto filter = manager_.create(query.c_str());
        // One slot more than there are tracks, each set to 2; a bool written into the last slot
        // would leave 0 or 1 there, so a 2 that survives shows the batch call stopped at the last
        // track.
        std::vector<char> flags(list_.get_count() + 1, 2);
        bool* out = reinterpret_cast<bool*>(flags.data());
        filter->test_multi(list_, out);
        std::string numbers;
        for (size_t i = 0; i < list_.get_count(); ++i) {
            // The single-track answer must equal the batch answer for the same track, so every
            // query checks both paths.
            EXPECT_EQ(filter->test(list_[i]), out[i]) << query;
            if (out[i]) numbers += (numbers.empty() ? "" : ",") + std::to_string(i + 1);
        }
        EXPECT_EQ(flags.back(), 2) << "wrote past the last track";
        return numbers;
    }

    // The message of the error that creating a filter from `query` raises.
    std::string error_of(const std::string& query) {
        try {
            manager_.create(query.c_str());
        } catch (const exception_invalid_query& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error for " << query;
        return {};
    }

    service_impl_single_t<SearchFilterManager> manager_;
    metadb_handle_list list_;
};

struct Case {
    const char* query;
    const char* expected;
};

class SearchQueries : public Search, public ::testing::WithParamInterface<Case> {};

TEST_P(SearchQueries, Match) { EXPECT_EQ(matches(GetParam().query), GetParam().expected) << GetParam().query; }

// IS compares whole values and HAS substrings, both ignoring case, non-ASCII letters included;
// GREATER, LESS and EQUAL compare numbers, and track 4's "1995-06-13" passes GREATER 1970 while
// track 6's "n/a" and track 5's missing date never do. Track 3's empty comment counts as PRESENT
// and matches the empty quoted string.
INSTANTIATE_TEST_SUITE_P(
    Operators, SearchQueries,
    ::testing::Values(Case{"ALL", "1,2,3,4,5,6"}, Case{"genre IS rock", "2,3"}, Case{"genre IS ROCK", "2,3"},
                      Case{"genre IS roc", ""}, Case{"genre HAS rock", "2,3,4"}, Case{"genre HAS OCK", "2,3,4"},
                      Case{"genre IS rock and roll", "4"}, Case{"artist IS björk", "4"}, Case{"artist HAS Ö", "4"},
                      Case{"artist IS ac/dc", "3"}, Case{"date GREATER 1970", "2,3,4"}, Case{"date LESS 1971", "1"},
                      Case{"date EQUAL 1971", "2"}, Case{"date GREATER 1970.5", "2,3,4"},
                      Case{"date GREATER -1", "1,2,3,4"}, Case{"comment MISSING", "1,2,4,5,6"},
                      Case{"comment PRESENT", "3"}, Case{"comment IS \"\"", "3"}, Case{"comment HAS \"\"", "3"},
                      Case{"  genre   IS   jazz  ", "1"}, Case{"GENRE IS jazz", "1"}));

// A missing album artist falls back to the artist, so only track 5 lacks one, and a missing title
// falls back to the file name without its extension. Stored "1" matches "01", 5:00 is track 3's
// 300 seconds, and 301.5 passes GREATER 300.
INSTANTIATE_TEST_SUITE_P(Fields, SearchQueries,
                         ::testing::Values(Case{"album artist IS miles davis", "1"},
                                           Case{"album artist IS various", "6"}, Case{"album artist MISSING", "5"},
                                           Case{"title IS so what", "1"}, Case{"title IS untitled", "5"},
                                           Case{"tracknumber IS 01", "1"}, Case{"tracknumber EQUAL 1", "1"},
                                           Case{"length_seconds GREATER 300", "1,4"}, Case{"length IS 5:00", "3"},
                                           Case{"filesize EQUAL 230000", "2"}, Case{"directoryname IS music", "5"},
                                           Case{"path HAS \"C:\\Music\"", "1"}, Case{"filename IS odd", "6"}));

// AND binds tighter than OR, and NOT tighter than AND: "jazz OR rock AND after 1975" is jazz, or
// rock after 1975, giving 1,3, while the parenthesized form gives only 3; "NOT jazz AND date
// GREATER 0" is (NOT jazz) AND the date test, giving 2,3,4.
INSTANTIATE_TEST_SUITE_P(Logic, SearchQueries,
                         ::testing::Values(Case{"NOT genre IS rock", "1,4,5,6"}, Case{"NOT NOT genre IS jazz", "1"},
                                           Case{"genre IS jazz OR genre IS rock AND date GREATER 1975", "1,3"},
                                           Case{"(genre IS jazz OR genre IS rock) AND date GREATER 1975", "3"},
                                           Case{"NOT genre IS jazz AND date GREATER 0", "2,3,4"},
                                           Case{"NOT (genre IS jazz OR genre MISSING)", "2,3,4"},
                                           Case{"genre IS rock AND date GREATER 1975 OR artist IS the who", "2,3"},
                                           Case{"((ALL))", "1,2,3,4,5,6"}, Case{"NOT ALL", ""},
                                           Case{"genre IS rock AND(date LESS 1975)", "2"}));

// A quoted operand is a title-format script evaluated per track; a missing field renders as "?",
// so only track 5 has "?" as its album, and "? - post" matches nothing because track 4 has an
// artist.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SearchQueries,
    ::testing::Values(Case{"\"%album%\" IS \"kind of blue\"", "1"}, Case{"\"%album%\" IS \"?\"", "5"},
                      Case{"\"%artist% - %album%\" IS \"the who - who's next\"", "2"},
                      Case{"\"%artist% - %album%\" IS \"? - post\"", ""}, Case{"\"[%comment%]\" PRESENT", "3"},
                      Case{"\"%comment%\" MISSING", "1,2,4,5,6"}, Case{"\"$if(%comment%,x,y)\" IS y", "1,2,4,5,6"},
                      Case{"\"%ALBUM%\" HAS black", "3"}, Case{"\"$add(%date%,1)\" EQUAL 1960", "1"},
                      Case{"\"%length_seconds%\" GREATER 300", "1,4"},
                      // A pool without a group expression asks for the empty script's value.
                      Case{"\"\" IS \"\"", "1,2,3,4,5,6"}, Case{"\"\" IS x", ""}));

// Inside quotes a backslash escapes a quote or a backslash, and AND, OR, NOT and parentheses are
// plain text.
INSTANTIATE_TEST_SUITE_P(Quoting, SearchQueries,
                         ::testing::Values(Case{"album IS \"Say \\\"Hi\\\" \\\\ (AND) OR NOT\"", "6"},
                                           Case{"\"%album%\" IS \"say \\\"hi\\\" \\\\ (and) or not\"", "6"},
                                           Case{"album HAS \"(AND)\"", "6"}, Case{"album HAS \"\\\"\"", "6"},
                                           Case{"album HAS \"OR NOT\" AND date IS n/a", "6"},
                                           Case{"genre IS \"rock\" OR NOT ALL", "2,3"},
                                           Case{"genre HAS \"rock and\"", "4"}));

// What kestrova does with a group value: quote it so that it is read literally.
std::string quoted_value(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

TEST_F(Search, EscapedGroupValuesSelectExactlyTheirTracks) {
    EXPECT_EQ(matches("\"%album%\" IS " + quoted_value("Say \"Hi\" \\ (AND) OR NOT")), "6");
    EXPECT_EQ(matches("\"%album%\" IS " + quoted_value("Who's Next")), "2");
    EXPECT_EQ(matches("\"%album%\" IS " + quoted_value("?")), "5");
}

// A pool run tests one list with a query on its group script once per group: the manager
// keeps the script's values for that list, and every answer must stay the one a single
// test gives (matches() compares them), whatever changed in between.
TEST_F(Search, RepeatedGroupQueriesOnOneListAnswerAsSingleTests) {
    const std::string group = "\"%album artist% - %album%\" IS ";
    const auto expect_groups = [&](const std::vector<std::pair<std::string, std::string>>& cases) {
        // Each value becomes a quoted IS test on the same group script, so the manager gets that
        // script again and again on one list.
        for (const auto& [value, expected] : cases) EXPECT_EQ(matches(group + quoted_value(value)), expected) << value;
    };
    expect_groups({{"Miles Davis - Kind of Blue", "1"},
                   {"the who - WHO'S NEXT", "2"},
                   {"Various - Say \"Hi\" \\ (AND) OR NOT", "6"},
                   {"? - ?", "5"},
                   {"Miles Davis", ""}});
    EXPECT_EQ(matches("\"%album artist%|%genre%\" IS \"ac/dc|rock\""), "3") << "another script on the same list";

    // The same tracks in another order, then fewer of them.
    metadb_handle_list reversed;
    // Reversed, track n sits at position 7 - n, so Kind of Blue becomes 6 and Who's Next 5;
    // reversed[4] is the original track 2.
    for (size_t i = list_.get_count(); i-- > 0;) reversed.add_item(list_[i]);
    list_ = reversed;
    expect_groups({{"Miles Davis - Kind of Blue", "6"}, {"The Who - Who's Next", "5"}});
    list_.remove_all();
    list_.add_item(reversed[4]);
    expect_groups({{"The Who - Who's Next", "1"}, {"Miles Davis - Kind of Blue", ""}});

    // A new track where the old ones were freed, which may well take an old one's address.
    reversed.remove_all();
    list_.remove_all();
    add("/n/1.wav", 1, {{"artist", "Nina"}, {"album", "Blue"}});
    expect_groups({{"Nina - Blue", "1"}, {"The Who - Who's Next", ""}});
    add("/n/2.wav", 1, {{"artist", "Nina"}, {"album", "Pastel"}});
    // Track 3 has only an album artist, which the script shows just as track 1's artist, so "Nina
    // - Blue" matches 1 and 3.
    add("/n/3.wav", 1, {{"album artist", "Nina"}, {"album", "Blue"}});
    expect_groups({{"Nina - Blue", "1,3"}, {"Nina - Pastel", "2"}, {"Miles Davis - Kind of Blue", ""}});
}

struct Bad {
    const char* query;
    const char* message;  // part of the error message
};

class SearchErrors : public Search, public ::testing::WithParamInterface<Bad> {};

TEST_P(SearchErrors, RaiseWithMessage) {
    // Each message must begin with the prefix and contain the expected part; positions count from
    // 1, so after "artist", six characters long, the missing operator is reported at 7.
    std::string message = error_of(GetParam().query);
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << GetParam().query << " -> " << message;
    EXPECT_EQ(message.rfind("Invalid query at position ", 0), 0u) << message;
}

// Operators must be uppercase, unlike field names: "genre is rock" is refused while "GENRE IS
// jazz" works. A parenthesis after IS is no value, and text after a complete test must be AND, OR
// or the end.
INSTANTIATE_TEST_SUITE_P(
    Invalid, SearchErrors,
    ::testing::Values(
        Bad{"", "position 1: the query is empty"}, Bad{"   ", "the query is empty"},
        Bad{"artist", "position 7: expected IS, HAS, GREATER, LESS, EQUAL, MISSING or PRESENT after \"artist\""},
        Bad{"genre is rock", "expected IS, HAS"}, Bad{"artist IS", "position 10: expected a value after IS"},
        Bad{"artist IS \"abc", "position 11: the quoted text has no closing quote"},
        Bad{"date GREATER abc", "position 14: expected a number after GREATER, found \"abc\""},
        Bad{"date LESS \"19x\"", "expected a number after LESS"},
        Bad{"(genre IS rock", "position 1: \"(\" without a matching \")\""},
        Bad{"genre IS rock)", "position 14: \")\" without a matching \"(\""},
        Bad{"genre IS rock AND", "the query ends where a test was expected"},
        Bad{"genre IS rock genre IS jazz", "position 21: expected AND, OR or the end of the query, found \"IS\""},
        Bad{"\"%album\" IS x", "position 1: the script \"%album\" does not compile (unterminated %"},
        Bad{"AND genre IS rock", "expected a field name or a quoted script before \"AND\""},
        Bad{"NOT", "the query ends where a test was expected"}, Bad{"genre IS (rock)", "expected a value after IS"},
        Bad{"()", "expected a test before \")\""},
        Bad{"genre IS \"rock\" x", "expected AND, OR or the end of the query, found \"x\""}));

TEST_F(Search, DeepNestingIsAnErrorNotACrash) {
    // 100000 open parentheses and 100000 NOTs must each give a "nested too deeply" error, while 50
    // levels still parse and match track 1.
    std::string deep(100000, '(');
    EXPECT_NE(error_of(deep).find("nested too deeply"), std::string::npos);
    std::string nots;
    for (int i = 0; i < 100000; ++i) nots += "NOT ";
    EXPECT_NE(error_of(nots + "ALL").find("nested too deeply"), std::string::npos);
    std::string fine = std::string(50, '(') + "genre IS jazz" + std::string(50, ')');
    EXPECT_EQ(matches(fine), "1");
}

TEST_F(Search, NullQueryIsInvalid) { EXPECT_THROW(manager_.create(nullptr), exception_invalid_query); }

TEST_F(Search, FiltersAreLiveObjectsAndRejectNull) {
    // Taken before the filter exists, so the checks are relative to whatever else is alive.
    long before = LiveObject::count();
    {
        auto filter = manager_.create_ex("ALL", make_service<completion_notify_dummy>(), 0);
        EXPECT_EQ(LiveObject::count(), before + 1);
        // A null track is answered false.
        EXPECT_FALSE(filter->test(nullptr));
    }
    // Leaving the scope drops the last reference to the filter, which brings the count back.
    EXPECT_EQ(LiveObject::count(), before);
}

// A track that is not one of the host's own: reached through the interface only.
class ForeignTrack : public metadb_handle {
public:
    const char* get_path() const override { return "/x/foreign.mp3"; }
    double get_length() const override { return 61; }
    t_filestats get_filestats() const override { return {4096, 0}; }
    const char* get_meta(const char* name) const override { return std::string(name) == "genre" ? "Rock" : nullptr; }
    bool format_title(titleformat_hook*, string_out&, const service_ptr_t<titleformat_object>&, void*) const override {
        return false;
    }
};

TEST_F(Search, TestsTracksOfOtherOrigins) {
    auto foreign = make_service<ForeignTrack>();
    auto filter = manager_.create("genre IS rock AND filesize EQUAL 4096 AND \"%length%\" IS 1:01 AND artist MISSING");
    EXPECT_TRUE(filter->test(foreign.get_ptr()));
    EXPECT_FALSE(manager_.create("title IS other")->test(foreign.get_ptr()));
    EXPECT_TRUE(manager_.create("title IS foreign")->test(foreign.get_ptr()));
}

TEST(LanguageServices, RegisteredForLookup) {
    ServiceRegistry registry;
    register_language_services(registry);
    core_api* previous = get_core();
    // Lookups go through get_core(), so the registry is installed first; only EXPECT checks
    // follow, so set_core(previous) always runs and the earlier core comes back.
    set_core(&registry);
    auto compiler = standard_api_create_t<titleformat_compiler>();
    service_ptr_t<titleformat_object> script;
    EXPECT_TRUE(compiler->compile(script, "%artist%"));
    auto manager = standard_api_create_t<search_filter_manager_v2>();
    EXPECT_TRUE(manager->create_ex("ALL", nullptr, 0)->test(testing::bare_track().get_ptr()));
    // Both interface versions resolve to one object.
    EXPECT_EQ(standard_api_create_t<search_filter_manager>().get_ptr(), manager.get_ptr());
    set_core(previous);
}

}  // namespace
}  // namespace orvex::core
