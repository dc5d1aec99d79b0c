// What the search filters keep of a list's values for a pool run's group queries (SCRIPT IS
// VALUE, once per group, over the same candidates) must never outlive the tracks it was made
// from.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvex/core/search_filter_manager.h"
#include "orvex/core/track.h"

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

// A pool run, then the library replaced by one of the same size: the new store's tracks take
// the freed tracks' addresses, so the candidate list holds the same pointers as before, and
// only the track stores' generation tells that what was kept for them is stale.
TEST(SearchIndex, ForgetsAFreedStoreWhoseAddressesANewOneTakes) {
    // 37 tracks (no other block of the stores' own has their array's size) by one artist, on
    // three albums that the new library names differently.
    const auto library = [](const std::string& prefix) {
        std::vector<Meta> tracks;
        for (size_t i = 0; i < 37; ++i) tracks.push_back({{"artist", "Ann"}, {"album", prefix + std::to_string(i % 3)}});
        return tracks;
    };
    for (const std::string script : {"%artist% - %album%", "%album%"}) {
        SCOPED_TRACE(script);
        const std::string prefix = script == "%album%" ? "" : "Ann - ";
        service_impl_single_t<SearchFilterManager> manager;
        auto old_library = std::make_unique<Store>(library("Old "));
        const auto old_first = reinterpret_cast<uintptr_t>(old_library->track(0));
        {
            const metadb_handle_list list = old_library->list();
            EXPECT_EQ(ask(manager, list, group_query(script, prefix + "Old 1")).selected.size(), 12u);
            EXPECT_EQ(ask(manager, list, group_query(script, prefix + "Old 2")).selected.size(), 12u);
        }
        old_library->give_up();

        Store new_library(library("New "));
        if (reinterpret_cast<uintptr_t>(new_library.track(0)) != old_first)
            GTEST_SKIP() << "the allocator gave the new library other addresses (as under AddressSanitizer, which "
                            "keeps freed blocks aside), so the case cannot be made here";
        const metadb_handle_list list = new_library.list();
        for (size_t i = 0; i < list.get_count(); ++i)
            ASSERT_EQ(reinterpret_cast<uintptr_t>(list[i]), old_first + i * sizeof(Track)) << "the same addresses";
        for (const char* value : {"New 0", "New 1", "New 2", "Old 1", "Old 2"}) {
            const Answer answer = ask(manager, list, group_query(script, prefix + value));
            EXPECT_TRUE(answer.disagreeing.empty()) << value << ": " << answer.disagreeing.size() << " of "
                                                    << list.get_count() << " answers from the old library";
            EXPECT_EQ(answer.selected.size(), value[0] == 'N' ? (value[4] == '0' ? 13u : 12u) : 0u) << value;
        }
    }
}

}  // namespace
}  // namespace orvex::core
