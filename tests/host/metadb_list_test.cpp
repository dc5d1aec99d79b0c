#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/metadb.h"
#include "orvex/core/track.h"

namespace orvex {
namespace {

service_ptr_t<core::Track> track(const char* path) {
    return core::Track::make(path, 1.0, 1, {});
}

// A list appended to itself doubles once: its count is fixed before the first add, even when
// the append has to grow the storage it reads from.
TEST(MetadbHandleList, AppendToItselfDoublesOnce) {
    auto a = track("a"), b = track("b"), c = track("c");
    for (size_t size : {1u, 2u, 3u, 16u, 17u}) {
        SCOPED_TRACE(size);
        metadb_handle_list list;
        std::vector<metadb_handle*> expected;
        for (size_t i = 0; i < size; ++i) {
            metadb_handle* t = i % 3 == 0 ? a.get_ptr() : i % 3 == 1 ? b.get_ptr() : c.get_ptr();
            list.add_item(t);
            expected.push_back(t);
        }
        expected.insert(expected.end(), expected.begin(), expected.end());
        list.append(list);
        EXPECT_EQ(std::vector<metadb_handle*>(list.begin(), list.end()), expected);
    }
}

}  // namespace
}  // namespace orvex
