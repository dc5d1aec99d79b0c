// The search filters' index of a list's values: a pool run's group queries (SCRIPT IS VALUE,
// once per group, over the same candidates) are answered from it. Its answers must be the
// ones a single test of each track gives, and it must never outlive the tracks it was made
// from.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvex/core/search_filter_manager.h"
#include "orvex/core/titleformat_script.h"
#include "orvex/core/track.h"
#if !defined(_WIN32)
#include "tests/orvex/core/recycled_blocks.h"
#endif

namespace orvex::core {
namespace {

using Meta = Track::Meta;

// A store that the test gives up when it ends.
class Store {
public:
    explicit Store(const std::vector<Meta>& tracks) : store_(new TrackStore) {
        for (size_t i = 0; i < tracks.size(); ++i)
            store_->add("/lib/" + std::to_string(i) + ".wav", 60, 1000, tracks[i]);
        store_->finish();
    }
    ~Store() { give_up(); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void give_up() {
        if (store_) store_->give_up();
        store_ = nullptr;
    }
    Track* track(size_t i) const { return store_->track(i); }
    metadb_handle_list list() const {
        metadb_handle_list out;
        for (size_t i = 0; i < store_->size(); ++i) out.add_item(store_->track(i));
        return out;
    }

private:
    TrackStore* store_;
};

// What kestrova asks for a group: the script and the value, each quoted.
std::string group_query(const std::string& script, const std::string& value) {
    std::string out = "\"" + script + "\" IS \"";
    for (char c : value) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// The positions that test_multi selects, and whether a single test of each track agrees.
struct Answer {
    std::vector<size_t> selected;
    std::vector<size_t> disagreeing;
};

Answer ask(search_filter_manager& manager, const metadb_handle_list& list, const std::string& query) {
    auto filter = manager.create(query.c_str());
    std::vector<char> flags(list.get_count() + 1, 2);
    filter->test_multi(list, reinterpret_cast<bool*>(flags.data()));
    Answer answer;
    for (size_t i = 0; i < list.get_count(); ++i) {
        EXPECT_TRUE(flags[i] == 0 || flags[i] == 1) << query << " left position " << i << " unset";
        if (flags[i] == 1) answer.selected.push_back(i);
        if ((flags[i] == 1) != filter->test(list[i])) answer.disagreeing.push_back(i);
    }
    EXPECT_EQ(flags.back(), 2) << query << " wrote past the last track";
    return answer;
}

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return text;
}

// Values that letter case, broken UTF-8, empty and missing fields make tricky.
std::vector<Meta> tricky_tracks() {
    const std::vector<std::string> albums = {
        "Blue", "BLUE", "blue", "Björk", "BJÖRK", "Ärger", "ärger", "Σοφία", "ΣΟΦΊΑ", "straße", "STRASSE",
        "\u212Aelvin", "kelvin", "\u0130stanbul", "istanbul", "\xff broken", "\xef\xbf\xbd broken", "", "?",
        "Say \"Hi\" \\ (AND) OR NOT", "x\xc3", "tail \xe2\x82"};
    const std::vector<std::string> artists = {"Ann", "ANN", "Bo", "\xa9y", ""};
    std::vector<Meta> tracks;
    for (size_t i = 0; i < 240; ++i) {
        Meta meta;
        // Neighbours share their album mostly, as a library's tracks do, but not always.
        const size_t album = (i / 3 + i % 2 * 7) % (albums.size() + 1);
        if (album < albums.size()) meta.push_back({"album", albums[album]});
        if (i % 11 != 0) meta.push_back({"artist", artists[i % artists.size()]});
        if (i % 5 == 0) meta.push_back({"album artist", albums[(i / 5) % albums.size()]});
        if (i % 4 != 0) meta.push_back({"title", "Song " + std::to_string(i % 9)});
        for (const char* field : {"a", "b", "c", "d", "e"}) meta.push_back({field, std::to_string(i % 2)});
        tracks.push_back(std::move(meta));
    }
    return tracks;
}

// Every group query on every script of kestrova's kind, over a list in a shuffled order
// with tracks in it twice: stored fields alone, fallbacks, computed fields, more fields
// than the index reads by their texts, text alone, the empty script.
TEST(SearchIndex, AnswersEveryGroupQueryAsSingleTestsDo) {
    const Store store(tricky_tracks());
    metadb_handle_list list;
    const size_t count = 240;
    for (size_t i = 0; i < count; ++i) list.add_item(store.track((i * 97) % count));
    for (size_t i = 0; i < count; i += 13) list.add_item(store.track(i));

    service_impl_single_t<SearchFilterManager> manager;
    const char* const scripts[] = {"%album%",
                                   "%artist% - %album%",
                                   "%album artist% - %album%",
                                   "%album%%artist%",
                                   "%title%",
                                   "%filename% %tracknumber%",
                                   "%a%%b%%c%%d%%e%",
                                   "[%album%]",
                                   "text only",
                                   ""};
    for (const std::string script : scripts) {
        std::set<std::string> values = {"no such value", "?", "? - ?", "", "\xef\xbf\xbd broken", "x\xc3\xa9y"};
        ScriptError error;
        const auto compiled = Script::compile(script, error);
        ASSERT_TRUE(compiled) << script;
        for (const metadb_handle* track : list) {
            std::string value;
            compiled->evaluate(TrackView(*track), nullptr, value);
            values.insert(value);
            values.insert(upper_ascii(value));
        }
        size_t selected = 0;
        for (const std::string& value : values) {
            const Answer answer = ask(manager, list, group_query(script, value));
            EXPECT_TRUE(answer.disagreeing.empty()) << group_query(script, value) << ": " << answer.disagreeing.size()
                                                    << " tracks answered otherwise by a single test";
            selected += answer.selected.size();
        }
        EXPECT_GE(selected, list.get_count()) << script << ": every track belongs to the group of its own value";
    }
}

// Native only: the program's operator new is replaced there (recycled_blocks.cpp).
#if !defined(_WIN32)
// A pool run, then the library replaced by one of the same size whose tracks take the freed
// tracks' addresses (the allocator hands the freed block out again), so the candidate list
// holds the same pointers as before, and only the track stores' generation tells that what
// was kept for them is stale. Tried with a script of several fields and with a single field.
class FreedStore : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { test::stop_recycling(); }
};

TEST_P(FreedStore, ItsAddressesTakenByANewOneAnswerForTheNewOne) {
    const std::string script = GetParam();
    const std::string prefix = script == "%album%" ? "" : "Ann - ";
    // Tracks by one artist, on three albums that the new library names differently.
    const auto library = [](size_t count, const std::string& name) {
        std::vector<Meta> tracks;
        for (size_t i = 0; i < count; ++i)
            tracks.push_back({{"artist", "Ann"}, {"album", name + std::to_string(i % 3)}});
        return tracks;
    };
    for (const size_t count : {size_t(37), size_t(100000)}) {
        service_impl_single_t<SearchFilterManager> manager;
        const std::vector<Meta> old_tracks = library(count, "Old "), new_tracks = library(count, "New ");
        test::recycle_next_block_of(sizeof(Track) * count);
        auto old_library = std::make_unique<Store>(old_tracks);
        const auto old_first = reinterpret_cast<uintptr_t>(old_library->track(0));
        {
            const metadb_handle_list list = old_library->list();
            EXPECT_EQ(ask(manager, list, group_query(script, prefix + "Old 1")).selected.size(), count / 3);
        }
        old_library.reset();
        const Store new_library(new_tracks);
        test::stop_recycling();
        ASSERT_TRUE(test::recycled()) << count << " tracks: the freed tracks' block was not asked for again";

        const metadb_handle_list list = new_library.list();
        for (size_t i = 0; i < list.get_count(); ++i)
            ASSERT_EQ(reinterpret_cast<uintptr_t>(list[i]), old_first + i * sizeof(Track)) << "the same addresses";
        for (const char* value : {"New 0", "New 1", "New 2", "Old 1", "Old 2"}) {
            const Answer answer = ask(manager, list, group_query(script, prefix + value));
            EXPECT_TRUE(answer.disagreeing.empty()) << value << ": " << answer.disagreeing.size() << " of "
                                                    << list.get_count() << " answers from the old library";
            const size_t expected = value[0] == 'O' ? 0 : value[4] == '0' ? (count + 2) / 3 : count / 3;
            EXPECT_EQ(answer.selected.size(), expected) << value;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FreedStore, ::testing::Values("%artist% - %album%", "%album%"));
#endif

}  // namespace
}  // namespace orvex::core
