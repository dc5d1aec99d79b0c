/*
 * Tests Track objects built through make_track. Path, length and 64-bit size are kept as given.
 * Metadata names are matched without regard to case, also beyond ASCII. A missing or null name
 * gives null, and an empty value still counts as present. The first of repeated names wins, and
 * values stay with their own track. The live count and TrackStore::generation follow references
 * until the last one goes.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvex/core/live_object.h"
#include "orvex/core/track.h"
#include "test_track_fixtures.h"

namespace orvex::core {
namespace {

using testing::make_track;

TEST(Track, KeepsPathLengthAndSize) {
    // 123456789012 needs more than 32 bits, so both size accessors must return it unshortened.
    auto t = make_track("/a/b.wav", 12.25, 123456789012ull, {});
    EXPECT_STREQ(t->get_path(), "/a/b.wav");
    EXPECT_DOUBLE_EQ(t->get_length(), 12.25);
    EXPECT_EQ(t->get_filestats().size, 123456789012ull);
    EXPECT_EQ(t->file_size(), 123456789012ull);
}

TEST(Track, ZeroLengthOrSizeKeepTheOther) {
    struct Case {
        double length;
        uint64_t size;
    };
    // All four pairings of zero and non-zero length and size, each with one metadata field that
    // must survive alongside them.
    for (Case c : {Case{0, 0}, Case{0, 7}, Case{3.5, 0}, Case{3.5, 7}}) {
        auto t = make_track("/p/q.wav", c.length, c.size, {{"artist", "A"}});
        EXPECT_DOUBLE_EQ(t->get_length(), c.length);
        EXPECT_EQ(t->get_filestats().size, c.size);
        EXPECT_STREQ(t->get_path(), "/p/q.wav");
        EXPECT_STREQ(t->get_meta("artist"), "A");
    }
}

TEST(Track, FieldNamesIgnoreCase) {
    // "ALBUM ARTIST" checks a name with a space, and "üNÏCODE" finding "Ünïcode" shows that the
    // case rule reaches non-ASCII letters.
    auto t = make_track("x", 0, 0, {{"Artist", "A"}, {"ALBUM ARTIST", "B"}, {"Ünïcode", "C"}});
    EXPECT_STREQ(t->get_meta("artist"), "A");
    EXPECT_STREQ(t->get_meta("ARTIST"), "A");
    EXPECT_STREQ(t->get_meta("album artist"), "B");
    EXPECT_STREQ(t->get_meta("üNÏCODE"), "C");
}

TEST(Track, MissingFieldsAreNull) {
    auto t = make_track("x", 0, 0, {{"artist", "A"}});
    EXPECT_EQ(t->get_meta("album"), nullptr);
    EXPECT_EQ(t->get_meta("a field nobody ever used"), nullptr);
    // A null name is answered with null, the same as an unknown one.
    EXPECT_EQ(t->get_meta(nullptr), nullptr);
}

TEST(Track, EmptyValuesArePresent) {
    auto t = make_track("x", 0, 0, {{"comment", ""}, {"artist", "A"}});
    // Present but empty is told apart from missing: the pointer is non-null and points at an empty
    // string.
    ASSERT_NE(t->get_meta("comment"), nullptr);
    EXPECT_STREQ(t->get_meta("comment"), "");
    EXPECT_STREQ(t->get_meta("artist"), "A");
}

TEST(Track, FirstOfRepeatedFieldsWins) {
    // "ARTIST" is the same field as "artist" under the case rule, so its later value is dropped.
    auto t = make_track("x", 0, 0, {{"artist", "First"}, {"title", "T"}, {"ARTIST", "Second"}});
    EXPECT_STREQ(t->get_meta("artist"), "First");
    EXPECT_STREQ(t->get_meta("title"), "T");
}

TEST(Track, ValuesDoNotBleedBetweenTracksOfOneSchema) {
    auto a = make_track("a", 0, 0, {{"artist", "One"}, {"album", "Two"}});
    auto b = make_track("b", 0, 0, {{"artist", "Three"}, {"album", "Four"}});
    // Track c gives the same fields in the other order, so lookups must go by name and not by
    // position.
    auto c = make_track("c", 0, 0, {{"album", "Five"}, {"artist", "Six"}});
    EXPECT_STREQ(a->get_meta("album"), "Two");
    EXPECT_STREQ(b->get_meta("artist"), "Three");
    EXPECT_STREQ(b->get_meta("album"), "Four");
    EXPECT_STREQ(c->get_meta("artist"), "Six");
    EXPECT_STREQ(c->get_meta("album"), "Five");
}

TEST(Track, CountedAsLiveUntilLastReference) {
    long before = LiveObject::count();
    {
        auto t = make_track("x", 1, 2, {{"artist", "A"}});
        // The second reference adds nothing to the count, so it rises by exactly one per track and
        // falls back once both leave scope.
        service_ptr_t<metadb_handle> copy = t.get_ptr();
        EXPECT_EQ(LiveObject::count(), before + 1);
    }
    EXPECT_EQ(LiveObject::count(), before);
}

// What is kept by a track's address goes stale only when a store goes (and with it the
// addresses of its tracks and texts).
TEST(Track, GenerationChangesWhenAStoreIsFreed) {
    auto t = make_track("/a.wav", 1, 1, {{"artist", "A"}});
    const uint64_t before = TrackStore::generation();
    {
        service_ptr_t<metadb_handle> more = t.get_ptr();
        EXPECT_EQ(TrackStore::generation(), before) << "references come and go, the store stays";
    }
    EXPECT_EQ(TrackStore::generation(), before);
    // Dropping the last reference frees the store, which is the only step that moves the
    // generation.
    t.release();
    EXPECT_NE(TrackStore::generation(), before);
}

TEST(Track, AnswersItsInterface) {
    auto t = make_track("x", 0, 0, {});
    // A base-interface pointer must still be able to query back to metadb_handle.
    service_ptr_t<service_base> base(t.get_ptr());
    EXPECT_TRUE(base.query<metadb_handle>().is_valid());
}

}  // namespace
}  // namespace orvex::core
