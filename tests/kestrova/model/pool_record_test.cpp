/*
 * Checks the byte format of a pool record as written by write_object and read by read_object. A
 * record holds a version number, four length-prefixed texts, priority and group_count, then fields
 * whose layout depends on the version. Older versions lack the later fields, and versions above 5
 * read like version 5. The tests build expected images with the Bytes builder and compare written
 * output against them. They read images back along with the count of bytes left over, and require
 * every truncated image to fail as corrupt data.
 */
#include <gtest/gtest.h>

#include "host/streams.h"
#include "kestrova/model/pool.h"
#include "tests/kestrova/model/bytes.h"

namespace kestrova {
namespace {

using test::Bytes;

// Writes one pool into a fresh vector with a writer that never aborts.
std::vector<uint8_t> written(const Pool& pool) {
    std::vector<uint8_t> out;
    orvex::stream_writer_buffer writer(out);
    write_object(writer, pool, orvex::abort_never());
    return out;
}

// When left is given, it receives the number of bytes the reader did not consume.
Pool read_back(const std::vector<uint8_t>& bytes, size_t* left = nullptr) {
    orvex::stream_reader_memory reader(bytes.data(), bytes.size());
    Pool pool;
    read_object(reader, pool, orvex::abort_never());
    if (left) *left = reader.remaining();
    return pool;
}

// The four texts, priority and group_count that every version starts with.
Bytes head(uint32_t version) {
    Bytes b;
    b.u32(version).text("Jazz").text("%album%").text("%tracknumber%").text("genre IS jazz").u32(7).u32(3);
    return b;
}

Pool head_fields() {
    Pool p;
    p.name = "Jazz";
    p.group_expression = "%album%";
    p.sort_expression = "%tracknumber%";
    p.filter_expression = "genre IS jazz";
    p.priority = 7;
    p.group_count = 3;
    return p;
}

// The layout is: version 5, four empty texts (4 × 4 bytes), priority 0 and group_count 1. Then
// come the weight flag; the track, minute and megabyte limits; and limit_after_sort 0,
// sort_limit_each_group 1, exclude_target_tracks 0. That totals 4 + 16 + 8 + 1 + 16 + 3 = 48
// bytes.
TEST(PoolRecord, DefaultPoolIsFortyEightBytes) {
    const Pool pool;
    const auto bytes = written(pool);
    const std::vector<uint8_t> expected = Bytes()
                                              .u32(5)
                                              .u32(0).u32(0).u32(0).u32(0)
                                              .u32(0).u32(1)
                                              .u8(0)
                                              .u32(0).u32(0).u64(0)
                                              .u8(0).u8(1).u8(0);
    EXPECT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes, expected);
}

TEST(PoolRecord, WrittenFieldsInOrder) {
    Pool pool = head_fields();
    pool.weight_by_group_size = true;
    pool.track_limit = 11;
    pool.minute_limit = 12;
    pool.megabyte_limit = 0x0102030405060708ull;
    pool.limit_after_sort = true;
    pool.sort_limit_each_group = false;
    pool.exclude_target_tracks = true;
    const std::vector<uint8_t> expected =
        head(5).u8(1).u32(11).u32(12).u64(0x0102030405060708ull).u8(1).u8(0).u8(1);
    EXPECT_EQ(written(pool), expected);
    // Each text adds its length to the default: "Jazz" 4, "%album%" 7, "%tracknumber%" 13 and
    // "genre IS jazz" 13, so 48 + 37 = 85.
    EXPECT_EQ(written(pool).size(), 48u + 4 + 7 + 13 + 13);
}

struct VersionCase {
    uint32_t version;
    std::vector<uint8_t> tail;  // what follows group_count
    Pool expected;
};

std::vector<VersionCase> version_cases() {
    std::vector<VersionCase> cases;
    Pool v1 = head_fields();  // nothing beyond the head: the rest keeps the defaults
    // Versions 0 to 2 carry a four-byte value after group_count that is read but stored in no
    // field; version 2 adds only the track limit.
    cases.push_back({0, Bytes().u32(0xDEADBEEF), v1});
    cases.push_back({1, Bytes().u32(0xDEADBEEF), v1});
    Pool v2 = head_fields();
    v2.track_limit = 9;
    cases.push_back({2, Bytes().u32(0xDEADBEEF).u32(9), v2});
    Pool v3 = head_fields();
    v3.weight_by_group_size = true;
    v3.track_limit = 9;
    v3.minute_limit = 45;
    v3.megabyte_limit = 0xFFFFFFFFu;
    v3.limit_after_sort = true;
    v3.sort_limit_each_group = false;
    // Version 3 has a four-byte megabyte limit and no exclude flag; version 4 widens the limit to
    // eight bytes.
    cases.push_back({3, Bytes().u8(1).u32(9).u32(45).u32(0xFFFFFFFFu).u8(1).u8(0), v3});
    Pool v4 = v3;
    v4.megabyte_limit = 0x100000000ull;
    cases.push_back({4, Bytes().u8(1).u32(9).u32(45).u64(0x100000000ull).u8(1).u8(0), v4});
    Pool v5 = v4;
    v5.exclude_target_tracks = true;
    cases.push_back({5, Bytes().u8(1).u32(9).u32(45).u64(0x100000000ull).u8(1).u8(0).u8(1), v5});
    // Versions 6 and 0xFFFFFFFF are read with the version 5 layout.
    cases.push_back({6, Bytes().u8(1).u32(9).u32(45).u64(0x100000000ull).u8(1).u8(0).u8(1), v5});
    cases.push_back({0xFFFFFFFFu, Bytes().u8(1).u32(9).u32(45).u64(0x100000000ull).u8(1).u8(0).u8(1), v5});
    return cases;
}

TEST(PoolRecord, ReadsEveryVersion) {
    for (const auto& c : version_cases()) {
        SCOPED_TRACE(c.version);
        // The trailing byte proves reading stops at the record's end, so exactly one byte must
        // remain.
        const std::vector<uint8_t> bytes = head(c.version).bytes(c.tail).u8(0xAB);  // one byte beyond the record
        size_t left = 0;
        EXPECT_EQ(read_back(bytes, &left), c.expected);
        EXPECT_EQ(left, 1u) << "the record must end exactly where its version says";
    }
}

TEST(PoolRecord, EveryVersionFailsWhenCutShort) {
    for (const auto& c : version_cases()) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> whole = head(c.version).bytes(c.tail);
        // Every prefix, from empty up to one byte short, must throw exception_io_data.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + cut);
            EXPECT_THROW(read_back(bytes), orvex::exception_io_data) << "cut at " << cut;
        }
    }
}

TEST(PoolRecord, VersionThreeIsFiveBytesShorterThanFive) {
    const auto& cases = version_cases();
    const std::vector<uint8_t> v3 = head(3).bytes(cases[3].tail);
    const std::vector<uint8_t> v5 = written(read_back(v3));
    // Version 3 lacks four megabyte-limit bytes and the exclude byte. Rewriting it as version 5
    // adds 4 + 1 = 5 bytes and keeps every field equal.
    EXPECT_EQ(v3.size() + 5, v5.size());
    EXPECT_FALSE(read_back(v3).exclude_target_tracks);
    EXPECT_EQ(read_back(v5), read_back(v3));
}

TEST(PoolRecord, AnyNonZeroFlagByteIsTrue) {
    // The flag bytes 0x80, 2, 0xFF and 0x10 all read as true. The last three written bytes are
    // limit_after_sort, sort_limit_each_group and exclude_target_tracks.
    const std::vector<uint8_t> bytes = head(5).u8(0x80).u32(0).u32(0).u64(0).u8(2).u8(0xFF).u8(0x10);
    const Pool pool = read_back(bytes);
    EXPECT_TRUE(pool.weight_by_group_size);
    EXPECT_TRUE(pool.limit_after_sort);
    EXPECT_TRUE(pool.sort_limit_each_group);
    EXPECT_TRUE(pool.exclude_target_tracks);
    // and they are written back as 1
    const auto again = written(pool);
    EXPECT_EQ(again[again.size() - 1], 1);
    EXPECT_EQ(again[again.size() - 2], 1);
    EXPECT_EQ(again[again.size() - 3], 1);
}

TEST(PoolRecord, RoundTripKeepsEveryField) {
    Pool pool = head_fields();
    // Non-ASCII letters, quotes and a backslash must come back unchanged.
    pool.name = "Ünïcödé \"quoted\" \\ name";
    pool.megabyte_limit = 0xFFFFFFFFFFFull;  // beyond 32 bits
    pool.minute_limit = 0xFFFFFFFFu;
    pool.weight_by_group_size = true;
    pool.exclude_target_tracks = true;
    pool.sort_limit_each_group = false;
    EXPECT_EQ(read_back(written(pool)), pool);
}

TEST(PoolRecord, ImpossibleTextLengthFailsWithoutAllocating) {
    // A length near 4 GiB over a stream of a few bytes must fail as corrupt data, not by
    // reserving the length first.
    const std::vector<uint8_t> bytes = Bytes().u32(5).u32(0xFFFFFFF0u).raw("abc");
    EXPECT_THROW(read_back(bytes), orvex::exception_io_data);
}

TEST(PoolOrder, SortsByNameIgnoringCase) {
    std::vector<Pool> list(4);
    list[0].name = "b";
    list[1].name = "A";
    list[2].name = "alpha";
    list[3].name = "Alpha";
    // Ordering ignores case, so "A" sorts before both spellings of "alpha", and both sort before
    // "b".
    sort_pools_by_name(list);
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[3].name, "b");
    // alpha and Alpha are distinct pools that compare equal: both stay, in either order
    EXPECT_TRUE((list[1].name == "alpha" && list[2].name == "Alpha") ||
                (list[1].name == "Alpha" && list[2].name == "alpha"));
}

}  // namespace
}  // namespace kestrova
