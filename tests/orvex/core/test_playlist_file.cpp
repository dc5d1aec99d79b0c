// The stored form of the playlists: what comes back, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core_fixture.h"
#include "orvex/core/playlist_file.h"
#include "orvex/core/playlist_keeper.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/track.h"

namespace orvex::core {
namespace {

// Covers what the format must carry: an active index and an order name, an item with two tags next
// to one with zero length, zero size and no tags, a path with multi-byte UTF-8 characters, a
// length of 1e6 and a size of 2^40 that needs more than 32 bits, a tag with an empty value, and a
// last playlist with an empty name and no items.
StoredPlaylists sample() {
    StoredPlaylists s;
    s.active = 1;
    s.order = "Shuffle (albums)";
    s.playlists.push_back({"Mix", {{"C:\\music\\a.wav", 61.5, 1234, {{"artist", "Ann"}, {"album", "Blue"}}},
                                   {"C:\\music\\b.wav", 0, 0, {}}}});
    s.playlists.push_back({"Auto radio", {{"x/\xC3\xA9t\xC3\xA9.wav", 1e6, 1ull << 40, {{"title", ""}}}}});
    s.playlists.push_back({"", {}});
    return s;
}

// Reinterprets the bytes as characters without copying, so the view is valid only while the vector
// it points into lives.
std::string_view view(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(PlaylistFile, WhatIsEncodedDecodesAsItWas) {
    const std::vector<uint8_t> bytes = PlaylistFile::encode(sample());
    StoredPlaylists back;
    std::string problem;
    ASSERT_TRUE(PlaylistFile::decode(view(bytes), back, problem)) << problem;
    EXPECT_EQ(back, sample());

    // `back` still holds the decoded sample here, so equality with the empty set shows that decode
    // replaces its output rather than adding to it.
    StoredPlaylists none;
    const std::vector<uint8_t> empty = PlaylistFile::encode(none);
    ASSERT_TRUE(PlaylistFile::decode(view(empty), back, problem)) << problem;
    EXPECT_EQ(back, none);
}

TEST(PlaylistFile, EveryCutAndEveryFlippedByteIsRefused) {
    const std::vector<uint8_t> bytes = PlaylistFile::encode(sample());
    // Every strict prefix, down to the empty one, must fail with a message; `out` starts filled
    // with the sample, so an empty playlists vector afterwards shows that a refusal clears the
    // output.
    for (size_t length = 0; length < bytes.size(); ++length) {
        StoredPlaylists out = sample();
        std::string problem;
        EXPECT_FALSE(PlaylistFile::decode(view(bytes).substr(0, length), out, problem)) << length;
        EXPECT_FALSE(problem.empty()) << length;
        EXPECT_TRUE(out.playlists.empty()) << "a refused form leaves nothing half read, length " << length;
    }
    // One bit (0x10) is flipped at each position in turn, whether in the header, the checksum or
    // the body; with_body below shows the checksum at bytes 8 to 15 covering the body.
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<uint8_t> flipped = bytes;
        flipped[at] ^= 0x10;
        StoredPlaylists out;
        std::string problem;
        EXPECT_FALSE(PlaylistFile::decode(view(flipped), out, problem)) << "byte " << at;
    }
}

TEST(PlaylistFile, HugeCountsAndBadValuesAreRefusedBeforeAnythingIsReserved) {
    // Made by hand with a valid checksum, so that only the checks on counts and values
    // stand between the bytes and the reader.
    auto with_body = [](const std::vector<uint8_t>& body) {
        // Keeps the 16-byte header of an empty encoding, appends the hand-made body and rewrites
        // bytes 8 to 15 with the 64-bit FNV-1a hash of the body, low byte first, so the checksum
        // never causes the refusal.
        std::vector<uint8_t> out = PlaylistFile::encode({});
        out.resize(16);
        out.insert(out.end(), body.begin(), body.end());
        uint64_t hash = 0xCBF29CE484222325ull;
        for (uint8_t b : body) {
            hash ^= b;
            hash *= 0x100000001B3ull;
        }
        for (int i = 0; i < 8; ++i) out[8 + i] = uint8_t(hash >> (8 * i));
        return out;
    };
    auto le32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
    auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // As the cases lay it out, a body runs: active index, order text, playlist count, then per
    // playlist a name and an item count, then per item a path, an 8-byte length, an 8-byte size
    // and a tag count; texts are a 32-bit length followed by the bytes.
    const std::vector<uint8_t> none = le32(0xFFFFFFFF), no_text = le32(0);
    // Eight 0xFF bytes read as an IEEE 754 double have every exponent bit set and a nonzero
    // fraction, which makes a NaN.
    std::vector<uint8_t> nan_length(8, 0xFF);
    // The body ends right after each huge count or text length, and the answer expected is a plain
    // "malformed"; active index 3 is refused because the body holds only one playlist.
    const struct {
        const char* name;
        std::vector<uint8_t> body;
        const char* problem;
    } cases[] = {
        {"huge playlist count", cat({none, no_text, le32(0x7FFFFFFF)}), "malformed"},
        {"huge item count", cat({none, no_text, le32(1), no_text, le32(0x7FFFFFFF)}), "malformed"},
        {"huge text", cat({none, le32(0xFFFFFFF0)}), "malformed"},
        {"active past the end", cat({le32(3), no_text, le32(1), no_text, le32(0)}), "active playlist out of range"},
        {"length not a number",
         cat({none, no_text, le32(1), no_text, le32(1), no_text, nan_length, std::vector<uint8_t>(8, 0), le32(0)}),
         "malformed"},
        {"bytes after the end", cat({none, no_text, le32(0), {0}}), "malformed"},
    };
    for (const auto& c : cases) {
        StoredPlaylists out;
        std::string problem;
        EXPECT_FALSE(PlaylistFile::decode(view(with_body(c.body)), out, problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
    }
}

// Runs the whole chain: capture from one manager, encode, decode, restore into a manager on a
// separate registry, then compare names, item order, paths, lengths and three tags.
TEST(PlaylistKeeper, PlaylistsComeBackWithTheirItemsActiveOneAndOrder) {
    ServiceRegistry registry;
    auto before = make_service<PlaylistManager>(registry);
    before->create_playlist("Mix", SIZE_MAX, infinite32);
    before->create_playlist("Auto radio", SIZE_MAX, infinite32);
    // Track 3 has no tags and track 1 goes into both playlists, so absent tags and a track shared
    // between playlists must both come back.
    std::vector<service_ptr_t<metadb_handle>> tracks{
        test::make_track("C:\\m\\1.wav", 61, {{"Artist", "Ann"}, {"album", "Blue"}}),
        test::make_track("C:\\m\\2.wav", 30, {{"title", "Two"}}), test::make_track("C:\\m\\3.wav", 5)};
    before->playlist_insert_items(1, 0, test::list_of(tracks), bit_array_false());
    before->playlist_insert_items(0, 0, test::list_of({tracks[2], tracks[0]}), bit_array_false());
    before->set_active_playlist(1);
    before->playback_order_set_active(4);

    std::string problem;
    StoredPlaylists stored;
    // The encoded vector is a temporary that lives to the end of this full expression, so the view
    // passed to decode stays valid for the call.
    ASSERT_TRUE(PlaylistFile::decode(view(PlaylistFile::encode(capture_playlists(*before))), stored, problem));

    ServiceRegistry other;
    auto after = make_service<PlaylistManager>(other);
    restore_playlists(*after, stored);
    ASSERT_EQ(after->get_playlist_count(), 2u);
    EXPECT_EQ(after->get_active_playlist(), 1u);
    EXPECT_EQ(after->playback_order_get_active(), 4u);
    const char* fields[] = {"artist", "album", "title"};
    for (uint32_t p = 0; p < 2; ++p) {
        string8 a, b;
        before->playlist_get_name(p, a);
        after->playlist_get_name(p, b);
        EXPECT_EQ(a.str(), b.str());
        metadb_handle_list was, now;
        before->playlist_get_all_items(p, was);
        after->playlist_get_all_items(p, now);
        ASSERT_EQ(was.size(), now.size());
        for (size_t i = 0; i < was.size(); ++i) {
            EXPECT_STREQ(was[i]->get_path(), now[i]->get_path());
            EXPECT_EQ(was[i]->get_length(), now[i]->get_length());
            for (const char* f : fields) {
                const char* x = was[i]->get_meta(f);
                const char* y = now[i]->get_meta(f);
                // A tag absent on one side must be absent on the other; the strings are compared
                // only when both exist.
                EXPECT_EQ(x == nullptr, y == nullptr) << f;
                if (x && y) {
                    EXPECT_STREQ(x, y) << f;
                }
            }
        }
    }
}

TEST(PlaylistKeeper, EveryChangeMovesTheRevisionAndTellsTheListener) {
    ServiceRegistry registry;
    auto manager = make_service<PlaylistManager>(registry);
    int told = 0;
    manager->set_change_listener([&] { ++told; });
    uint64_t seen = manager->revision();
    // Reports whether the revision changed since the previous call and then remembers the new
    // value, so each check sees one step only.
    auto moved = [&] {
        const bool yes = manager->revision() != seen;
        seen = manager->revision();
        return yes;
    };
    manager->create_playlist("A", SIZE_MAX, infinite32);
    EXPECT_TRUE(moved());
    manager->playlist_insert_items(0, 0, test::list_of({test::make_track("a")}), bit_array_false());
    EXPECT_TRUE(moved());
    manager->set_active_playlist(0);
    EXPECT_TRUE(moved());
    manager->playback_order_set_active(2);
    EXPECT_TRUE(moved());
    manager->playback_order_set_active(2);
    EXPECT_FALSE(moved()) << "setting the order in force changes nothing";
    manager->playlist_rename(0, "B", SIZE_MAX);
    EXPECT_TRUE(moved());
    manager->playlist_clear(0);
    EXPECT_TRUE(moved());
    manager->remove_playlist(0);
    EXPECT_TRUE(moved());
    // Seven steps moved the revision, so the listener ran at least once for each; extra calls are
    // allowed by this bound.
    EXPECT_GE(told, 7);
}

}  // namespace
}  // namespace orvex::core
