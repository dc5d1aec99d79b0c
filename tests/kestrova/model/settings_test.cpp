/*
 * Tests the settings that live in host config variables: the pool list, three auto-add limits and
 * the playlist patterns text. The variables are process-wide statics, so the fixture resets every
 * one of them before and after each test. write_all and read_all run the host's whole config
 * stream, in which each entry is a guid followed by its own byte count. read_pools feeds one
 * entry's bytes straight to the pool list. The tests pin the byte layout of each entry, round
 * trips, skipping of unknown entries and trailing bytes, and that a corrupt pool list throws
 * exception_io_data, leaves the list empty and still lets the other entries load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/cfg_var.h"
#include "kestrova/model/settings.h"
#include "tests/host/config_entries.h"
#include "tests/kestrova/model/bytes.h"

namespace kestrova {
namespace {

using test::Bytes;

// Serializes one Pool with write_object. Tests concatenate its output after a u32 count to build
// the pool-list entries they expect or feed in.
std::vector<uint8_t> pool_bytes(const Pool& pool) {
    std::vector<uint8_t> out;
    orvex::stream_writer_buffer writer(out);
    write_object(writer, pool, orvex::abort_never());
    return out;
}

// Builds a pool that differs only by name and priority; the group expression is fixed and every
// other field keeps its default, so whole-pool equality checks compare like with like.
Pool named(const char* name, uint32_t priority) {
    Pool p;
    p.name = name;
    p.group_expression = "%album%";
    p.priority = priority;
    return p;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The settings are statics shared by every test, so without this a value set in one test would
    // be seen by the next. Running it in TearDown as well leaves the host defaults for whatever
    // runs afterwards.
    static void reset() {
        pools.remove_all();
        autoadd_max_items = 0;
        autoadd_max_minutes = 0;
        autoadd_max_remaining = 0;
        playlist_patterns = "";
    }

    // Writes every registered config variable, not only these five; the entry test below picks out
    // its five guids from the result.
    static std::vector<uint8_t> write_all() {
        std::vector<uint8_t> out;
        orvex::stream_writer_buffer writer(out);
        orvex::cfg_var::config_write_all(writer, orvex::abort_never());
        return out;
    }
    static void read_all(const std::vector<uint8_t>& bytes) {
        orvex::stream_reader_memory reader(bytes.data(), bytes.size());
        orvex::cfg_var::config_read_all(reader, orvex::abort_never());
    }
    // Skips the guid and length framing: the bytes go straight to the pool list as one entry's
    // payload, with their full size as the entry length.
    static void read_pools(const std::vector<uint8_t>& bytes) {
        orvex::stream_reader_memory reader(bytes.data(), bytes.size());
        pools.set_data_raw(reader, bytes.size(), orvex::abort_never());
    }
};

TEST_F(Settings, DefaultsBeforeAnyLoad) {
    EXPECT_EQ(pools.get_count(), 0u);
    EXPECT_EQ(autoadd_max_items.get(), 0);
    EXPECT_EQ(autoadd_max_minutes.get(), 0);
    EXPECT_EQ(autoadd_max_remaining.get(), 0);
    EXPECT_TRUE(playlist_patterns.is_empty());
}

// An empty list is only the u32 record count of zero, with no records after it.
TEST_F(Settings, EmptyPoolListIsFourZeroBytes) {
    std::vector<uint8_t> out;
    orvex::stream_writer_buffer writer(out);
    pools.get_data_raw(writer, orvex::abort_never());
    EXPECT_EQ(out, std::vector<uint8_t>(4, 0));
}

TEST_F(Settings, StreamHoldsEveryEntryByGuid) {
    pools.add_item(named("A", 1));
    autoadd_max_items = 5;
    autoadd_max_minutes = -1;
    autoadd_max_remaining = 2;
    playlist_patterns = "Auto*; Party";
    const auto stream = write_all();

    // The host decides the order of the entries; each must appear once, exactly as specified.
    using orvex::test::ConfigEntry;
    const std::vector<uint8_t> pool_entry = Bytes().u32(1).bytes(pool_bytes(named("A", 1)));
    // The expected pool entry is a count of 1 followed by one record. The minutes value -1 is
    // stored as the four bytes of 0xFFFFFFFF. The patterns text is stored as its raw bytes, with
    // no length prefix or terminator.
    EXPECT_THAT(orvex::test::config_entries(stream, {guid_pools, guid_autoadd_max_items, guid_autoadd_max_minutes,
                                                     guid_autoadd_max_remaining, guid_playlist_patterns}),
                ::testing::UnorderedElementsAre(ConfigEntry{guid_pools, pool_entry},
                                                ConfigEntry{guid_autoadd_max_items, Bytes().u32(5)},
                                                ConfigEntry{guid_autoadd_max_minutes, Bytes().u32(0xFFFFFFFFu)},
                                                ConfigEntry{guid_autoadd_max_remaining, Bytes().u32(2)},
                                                ConfigEntry{guid_playlist_patterns, Bytes().raw("Auto*; Party")}));

    // Clears the globals first, so every value checked below can only have come from the stream.
    reset();
    read_all(stream);
    ASSERT_EQ(pools.get_count(), 1u);
    EXPECT_EQ(pools[0], named("A", 1));
    EXPECT_EQ(autoadd_max_items.get(), 5);
    // Compared as uint32_t because -1 went out as 0xFFFFFFFF; equality either way shows the round
    // trip kept the bit pattern.
    EXPECT_EQ(uint32_t(autoadd_max_minutes.get()), 0xFFFFFFFFu);
    EXPECT_EQ(autoadd_max_remaining.get(), 2);
    EXPECT_EQ(playlist_patterns.get(), "Auto*; Party");
}

TEST_F(Settings, ReadSkipsUnknownEntriesAndLeftoverBytes) {
    constexpr orvex::guid unknown = orvex::make_guid("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // Each entry carries its own length, so the unknown guid's 16 bytes of text are passed over by
    // that length. The items entry reads its first u32 (7) and ignores the 99. Reading then stops
    // without an error at the five-byte tail.
    const std::vector<uint8_t> stream = Bytes()
                                            .entry(unknown, Bytes().raw("whatever is here"))
                                            .entry(guid_autoadd_max_items, Bytes().u32(7).u32(99))  // 4 extra bytes
                                            .entry(guid_playlist_patterns, Bytes().raw("Mix ?"))
                                            .raw("short");  // fewer than 16 bytes: the stream ends
    read_all(stream);
    EXPECT_EQ(autoadd_max_items.get(), 7);
    EXPECT_EQ(playlist_patterns.get(), "Mix ?");
    EXPECT_EQ(autoadd_max_minutes.get(), 0) << "a setting without an entry keeps its default";
}

// A two-byte entry cannot hold a u32. The previous value 3 stays and nothing is thrown, since the
// test has no EXPECT_THROW.
TEST_F(Settings, ShortIntegerEntryKeepsTheValue) {
    autoadd_max_remaining = 3;
    read_all(Bytes().entry(guid_autoadd_max_remaining, Bytes().u8(9).u8(9)));
    EXPECT_EQ(autoadd_max_remaining.get(), 3);
}

// The text entry keeps every byte, including the embedded NUL. A zero-length entry then sets the
// patterns to empty rather than keeping "a\0b;".
TEST_F(Settings, TextEntryTakesEveryByte) {
    read_all(Bytes().entry(guid_playlist_patterns, Bytes().raw(std::string("a\0b;", 4))));
    EXPECT_EQ(playlist_patterns.get(), std::string("a\0b;", 4));
    read_all(Bytes().entry(guid_playlist_patterns, {}));
    EXPECT_TRUE(playlist_patterns.is_empty());
}

// The list keeps insertion order. A megabyte_limit above 2^32 survives, so it is written with more
// than 32 bits. The empty name round trips as well.
TEST_F(Settings, PoolListRoundTripKeepsOrderAndLargeLimits) {
    Pool big = named("big", 3);
    big.megabyte_limit = 0x123456789ABull;
    pools.set_items({named("b", 1), big, named("", 0)});
    const auto stream = write_all();
    reset();
    read_all(stream);
    ASSERT_EQ(pools.get_count(), 3u);
    EXPECT_EQ(pools[0].name, "b");
    EXPECT_EQ(pools[1], big);
    EXPECT_EQ(pools[2].name, "");
}

// The count says 3 but only two records follow. The read throws, and the pool added beforehand is
// gone too, so a failed read never leaves a partial or stale list.
TEST_F(Settings, CountBeyondTheRecordsLeavesAnEmptyList) {
    pools.add_item(named("kept before", 1));
    const std::vector<uint8_t> entry = Bytes().u32(3).bytes(pool_bytes(named("x", 1))).bytes(pool_bytes(named("y", 2)));
    EXPECT_THROW(read_pools(entry), orvex::exception_io_data);
    EXPECT_EQ(pools.get_count(), 0u);
}

// The second record lacks its last byte, so the count of 2 cannot be met and the read throws with
// an empty list.
TEST_F(Settings, RecordCutShortLeavesAnEmptyList) {
    auto second = pool_bytes(named("y", 2));
    second.resize(second.size() - 1);
    const std::vector<uint8_t> entry = Bytes().u32(2).bytes(pool_bytes(named("x", 1))).bytes(second);
    EXPECT_THROW(read_pools(entry), orvex::exception_io_data);
    EXPECT_EQ(pools.get_count(), 0u);
}

TEST_F(Settings, ImpossibleCountsFailCleanly) {
    // Counts and text lengths near 2^32 over a few bytes of data: a clean data error.
    EXPECT_THROW(read_pools(Bytes().u32(0xFFFFFFFFu)), orvex::exception_io_data);
    EXPECT_EQ(pools.get_count(), 0u);
    EXPECT_THROW(read_pools(Bytes().u32(1).u32(5).u32(0xFFFFFFFFu).raw("abc")), orvex::exception_io_data);
    EXPECT_EQ(pools.get_count(), 0u);
    // Two bytes are fewer than the four a u32 count needs, so even the count cannot be read.
    EXPECT_THROW(read_pools(Bytes().u8(1).u8(0)), orvex::exception_io_data);
    EXPECT_EQ(pools.get_count(), 0u);
}

// The items entry comes first and is applied. The pool entry promises two records and holds one,
// and its data error propagates out of config_read_all.
TEST_F(Settings, CorruptPoolEntryReachesTheLoaderButOtherEntriesRead) {
    const std::vector<uint8_t> stream = Bytes()
                                            .entry(guid_autoadd_max_items, Bytes().u32(4))
                                            .entry(guid_pools, Bytes().u32(2).bytes(pool_bytes(named("x", 1))));
    EXPECT_THROW(read_all(stream), orvex::exception_io_data);
    EXPECT_EQ(pools.get_count(), 0u);
    EXPECT_EQ(autoadd_max_items.get(), 4);
}

// Each entry has its own byte count, so the entries after a corrupt pool list are still read;
// the data error reaches the loader once the stream is done.
TEST_F(Settings, CorruptPoolEntryBeforeOtherEntries) {
    auto cut = pool_bytes(named("y", 2));
    cut.resize(cut.size() - 3);
    const std::vector<std::vector<uint8_t>> corrupt_entries = {
        Bytes().u32(2).bytes(pool_bytes(named("x", 1))),             // count beyond the records
        Bytes().u32(2).bytes(pool_bytes(named("x", 1))).bytes(cut),  // a record cut short
        Bytes().u32(0xFFFFFFFFu),
    };
    for (const auto& corrupt : corrupt_entries) {
        // Tags any failure with the entry's size, which differs for each of the three corrupt
        // cases.
        SCOPED_TRACE(corrupt.size());
        reset();
        // A pool present before the load shows that the failed read clears the list instead of
        // leaving old contents.
        pools.add_item(named("before", 1));
        const std::vector<uint8_t> stream = Bytes()
                                                .entry(guid_autoadd_max_items, Bytes().u32(4))
                                                .entry(guid_pools, corrupt)
                                                .entry(guid_autoadd_max_minutes, Bytes().u32(30))
                                                .entry(guid_playlist_patterns, Bytes().raw("Auto*"))
                                                .entry(guid_autoadd_max_remaining, Bytes().u32(2));
        EXPECT_THROW(read_all(stream), orvex::exception_io_data);
        EXPECT_EQ(pools.get_count(), 0u);
        EXPECT_EQ(autoadd_max_items.get(), 4);
        EXPECT_EQ(autoadd_max_minutes.get(), 30);
        EXPECT_EQ(playlist_patterns.get(), "Auto*");
        EXPECT_EQ(autoadd_max_remaining.get(), 2);
    }
}

// The preferences page may hand the list its own items back.
TEST_F(Settings, SetItemsFromItsOwnItems) {
    // Passing the list its own items must leave both entries intact and in order, not empty or
    // duplicated.
    pools.set_items({named("a", 1), named("b", 2)});
    pools.set_items(pools.items());
    ASSERT_EQ(pools.get_count(), 2u);
    EXPECT_EQ(pools[0], named("a", 1));
    EXPECT_EQ(pools[1], named("b", 2));
}

}  // namespace
}  // namespace kestrova
