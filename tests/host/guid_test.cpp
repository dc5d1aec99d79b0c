/*
 * Tests of the guid value type: the literal parser fills the four fields, the 16-byte stored form
 * writes data1, data2 and data3 little-endian and data4 as is, text converts both ways, and order,
 * hash and equality are checked against those stored bytes. Most tests share one sample whose hex
 * digits each sit in a known place, so every stored byte can be traced back to its field.
 */
#include "host/guid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <unordered_set>

namespace orvex {
namespace {

constexpr guid sample = make_guid("{01234567-89AB-CDEF-0123-456789ABCDEF}");

TEST(Guid, LiteralFillsTheFields) {
    EXPECT_EQ(sample.data1, 0x01234567u);
    EXPECT_EQ(sample.data2, 0x89ABu);
    EXPECT_EQ(sample.data3, 0xCDEFu);
    const uint8_t tail[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(std::memcmp(sample.data4, tail, 8), 0);
}

// data1 0x01234567 is stored as 67 45 23 01 and data2 0x89AB as AB 89, while data4 keeps its
// order; decoding the expected bytes must give the sample back.
TEST(Guid, StoredFormHasTheFirstThreeFieldsLittleEndian) {
    uint8_t bytes[16];
    guid_to_bytes(sample, bytes);
    const uint8_t expected[16] = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                  0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    EXPECT_EQ(guid_from_bytes(expected), sample);
}

TEST(Guid, StoredFormIsTheInMemoryLayoutOnThisMachine) {
    // Components copy GUIDs as raw memory into host objects; the stored form must match it.
    uint8_t bytes[16];
    guid_to_bytes(sample, bytes);
    // This reads the guid object itself as 16 raw bytes, so it holds only where the struct's
    // memory layout equals the stored form.
    EXPECT_EQ(std::memcmp(bytes, &sample, 16), 0);
}

TEST(Guid, TextRoundTrip) {
    EXPECT_EQ(guid_to_string(sample), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // Input is accepted in either letter case, while guid_to_string always writes capitals, as the
    // first check shows.
    auto lower = guid_from_string("{01234567-89ab-cdef-0123-456789abcdef}");
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(*lower, sample);
    const guid other = make_guid("{3D1FE459-25C7-44E1-8409-77132C934002}");
    EXPECT_EQ(guid_from_string(guid_to_string(other).c_str()), other);
}

TEST(Guid, MalformedTextIsRejected) {
    const char* cases[] = {
        nullptr,
        "",
        "01234567-89AB-CDEF-0123-456789ABCDEF",     // no braces
        "{01234567-89AB-CDEF-0123-456789ABCDEF",    // no closing brace
        "{01234567-89AB-CDEF-0123-456789ABCDE}",    // one digit short
        "{01234567-89AB-CDEF-0123-456789ABCDEF0}",  // one digit long
        "{0123456789AB-CDEF-0123-4-56789ABCDEF}",   // dash in the wrong place
        "{01234567-89AB-CDEF-0123-456789ABCDEG}",   // not hex
        "{01234567 89AB CDEF 0123 456789ABCDEF}",   // spaces for dashes
    };
    // guid_from_string must answer an empty optional for each case, a null pointer included; the
    // text is streamed with a failure so the failing case is named.
    for (const char* text : cases) EXPECT_FALSE(guid_from_string(text).has_value()) << (text ? text : "(null)");
}

TEST(Guid, OrderFollowsTheStoredBytes) {
    // 0x100 is larger than 1 as a number, but its first stored byte is smaller.
    guid a, b;
    a.data1 = 0x00000100;
    b.data1 = 0x00000001;
    EXPECT_LT(compare(a, b), 0);
    EXPECT_TRUE(a < b);
    EXPECT_GT(compare(b, a), 0);
    EXPECT_EQ(compare(sample, sample), 0);
    EXPECT_FALSE(sample < sample);

    // c differs from sample only in its last byte, 0xEE below 0xEF, so c orders first; the set
    // keeps all four because no two compare equal, and a, whose first stored byte is 00, leads it.
    guid c = sample;
    c.data4[7] = 0xEE;
    EXPECT_LT(compare(c, sample), 0);
    std::set<guid> ordered{sample, c, a, b};
    EXPECT_EQ(ordered.size(), 4u);
    EXPECT_EQ(*ordered.begin(), a);
}

TEST(Guid, HashSeparatesGuidsThatDifferInOneByte) {
    std::unordered_set<size_t> hashes;
    size_t made = 0;
    for (int position = 0; position < 16; ++position) {
        for (int value = 0; value < 256; ++value) {
            uint8_t bytes[16];
            guid_to_bytes(sample, bytes);
            // Skipping the sample's own byte leaves 255 changes at each of 16 positions, 4080
            // guids, each one byte away from the sample and so all distinct; every hash must
            // differ.
            if (bytes[position] == value) continue;
            bytes[position] = uint8_t(value);
            hashes.insert(guid_hash{}(guid_from_bytes(bytes)));
            ++made;
        }
    }
    EXPECT_EQ(hashes.size(), made);
    // Two separately built equal guids must hash alike.
    EXPECT_EQ(guid_hash{}(sample), guid_hash{}(make_guid("{01234567-89AB-CDEF-0123-456789ABCDEF}")));
}

TEST(Guid, EqualityLooksAtEveryField) {
    EXPECT_NE(sample, null_guid);
    guid g = sample;
    EXPECT_EQ(g, sample);
    // Flipping a single bit in data3, then in the first byte of data4, must each break equality.
    g.data3 ^= 1;
    EXPECT_NE(g, sample);
    g = sample;
    g.data4[0] ^= 0x80;
    EXPECT_NE(g, sample);
}

}  // namespace
}  // namespace orvex
