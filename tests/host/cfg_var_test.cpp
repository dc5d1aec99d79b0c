/*
 * Tests the host's settings stream, in which config_write_all writes each setting as an entry: a
 * 16-byte GUID, a four-byte little-endian count, then the value bytes. config_read_all hands each
 * entry to the setting with that GUID. The three settings are globals that every test shares, so
 * SetUp puts their defaults back. The fixture builds streams by hand with entry() and reads them
 * from memory. The cases cover round trips, byte layout, entries longer or shorter than a value,
 * unknown GUIDs, short tails and cut counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cfg_var.h"
#include "tests/host/config_entries.h"

namespace orvex {
namespace {

using ::testing::UnorderedElementsAre;

// This test module's settings.
constexpr guid number_id = make_guid("{A1B2C3D4-0001-4000-8000-000000000001}");
constexpr guid text_id = make_guid("{A1B2C3D4-0002-4000-8000-000000000002}");
constexpr guid wide_id = make_guid("{A1B2C3D4-0003-4000-8000-000000000003}");
// No setting in this module uses this GUID, so its entries have to be skipped.
constexpr guid unknown_id = make_guid("{A1B2C3D4-00FF-4000-8000-0000000000FF}");

// These defaults (7, "default text", 1) are what SetUp restores and what the tests check for
// "unchanged".
cfg_int_t<int32_t> g_number(number_id, 7);
cfg_string g_text(text_id, "default text");
cfg_int_t<uint64_t> g_wide(wide_id, 1);

class ConfigStream : public ::testing::Test {
protected:
    void SetUp() override {
        g_number = 7;
        g_text = "default text";
        g_wide = 1;
    }

    // Appends one entry: GUID in stored order, byte count, bytes.
    void entry(const guid& id, const std::vector<uint8_t>& bytes) { entry(id, uint32_t(bytes.size()), bytes); }
    // declared can differ from bytes.size(), to build an entry whose count claims more than
    // follows. It is written low byte first: 1000 gives E8 03 00 00.
    void entry(const guid& id, uint32_t declared, const std::vector<uint8_t>& bytes) {
        uint8_t raw[16];
        guid_to_bytes(id, raw);
        stream.insert(stream.end(), raw, raw + 16);
        for (int i = 0; i < 4; ++i) stream.push_back(uint8_t(declared >> (8 * i)));
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    void read() {
        stream_reader_memory r(stream.data(), stream.size());
        cfg_var::config_read_all(r, abort_never());
    }

    std::vector<uint8_t> stream;
};

// For example, 0x01020304 gives {04, 03, 02, 01}.
std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> text_bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(ConfigStream, WriteThenReadRestoresEverySetting) {
    g_number = -12345;
    g_text = "Grüße";
    g_wide = 0x123456789ull;
    stream_writer_buffer w(stream);
    cfg_var::config_write_all(w, abort_never());
    // The wide value 0x123456789 takes all 8 bytes, low byte first: 89 67 45 23 01 00 00 00.
    EXPECT_THAT(test::config_entries(stream, {number_id, text_id, wide_id}),
                UnorderedElementsAre(test::ConfigEntry{number_id, le32(uint32_t(-12345))},
                                     test::ConfigEntry{text_id, text_bytes("Grüße")},
                                     test::ConfigEntry{wide_id, {0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0}}));

    // The values are zeroed first, so what the read restores cannot be left over from before.
    g_number = 0;
    g_text = "";
    g_wide = 0;
    read();
    EXPECT_EQ(g_number.get(), -12345);
    EXPECT_EQ(g_text.get(), "Grüße");
    EXPECT_EQ(g_wide.get(), 0x123456789ull);
}

TEST_F(ConfigStream, IntegerEntryIsItsLittleEndianBytes) {
    g_number = 0x01020304;
    stream_writer_buffer w(stream);
    cfg_var::config_write_all(w, abort_never());
    uint8_t id[16];
    guid_to_bytes(number_id, id);
    const std::vector<uint8_t> expected = {4, 0, 0, 0, 4, 3, 2, 1};
    bool found = false;
    // Every offset is searched for the GUID because the test does not fix the order of entries.
    // After the GUID come the count 4 and then 04 03 02 01.
    for (size_t at = 0; at + 24 <= stream.size(); ++at) {
        if (std::equal(id, id + 16, stream.begin() + long(at))) {
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stream.begin() + long(at) + 16));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(ConfigStream, EachSettingReadsOnlyItsOwnEntry) {
    // The integer's entry holds 8 bytes: it reads 4, the other 4 are skipped, and the text
    // that follows gets exactly its own bytes.
    entry(number_id, {9, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD});
    entry(text_id, text_bytes("after"));
    read();
    EXPECT_EQ(g_number.get(), 9);
    EXPECT_EQ(g_text.get(), "after");
}

// Embedded nulls, a newline and UTF-8 bytes all survive, because the entry's count, not a
// terminator, sets the text length.
TEST_F(ConfigStream, TextTakesEveryByteOfItsEntry) {
    const std::vector<uint8_t> raw = {'a', 0, 'b', '\n', 0xC3, 0xA9};
    entry(text_id, raw);
    entry(number_id, le32(3));
    read();
    EXPECT_EQ(g_text.get(), std::string("a\0b\n\xC3\xA9", 6));
    EXPECT_EQ(g_number.get(), 3);
}

TEST_F(ConfigStream, UnknownEntriesArePassedOver) {
    entry(unknown_id, text_bytes("something no setting claims"));
    entry(number_id, le32(42));
    entry(unknown_id, {});
    entry(text_id, text_bytes("kept"));
    read();
    EXPECT_EQ(g_number.get(), 42);
    EXPECT_EQ(g_text.get(), "kept");
}

TEST_F(ConfigStream, SettingWithoutEntryKeepsItsValue) {
    entry(number_id, le32(5));
    read();
    EXPECT_EQ(g_number.get(), 5);
    EXPECT_EQ(g_text.get(), "default text");
    EXPECT_EQ(g_wide.get(), 1u);
}

// Tails of 1, 8 and 15 bytes are shorter than a GUID. The read stops there without throwing, and
// the entry before keeps 77.
TEST_F(ConfigStream, ShortTailEndsTheRead) {
    entry(number_id, le32(77));
    for (size_t tail : {1u, 8u, 15u}) {
        std::vector<uint8_t> with_tail = stream;
        with_tail.insert(with_tail.end(), tail, 0x5A);
        g_number = 0;
        stream_reader_memory r(with_tail.data(), with_tail.size());
        EXPECT_NO_THROW(cfg_var::config_read_all(r, abort_never())) << tail;
        EXPECT_EQ(g_number.get(), 77);
    }
}

TEST_F(ConfigStream, EmptyStreamChangesNothing) {
    read();
    EXPECT_EQ(g_number.get(), 7);
    EXPECT_EQ(g_text.get(), "default text");
}

// Here the GUID is complete but only 1 of the 4 count bytes follows. Unlike a short tail, this
// throws exception_io_data.
TEST_F(ConfigStream, CutInsideTheByteCountIsADataError) {
    entry(number_id, le32(1));
    uint8_t id[16];
    guid_to_bytes(text_id, id);
    stream.insert(stream.end(), id, id + 16);
    stream.push_back(3);  // one byte of the four-byte count
    try {
        read();
        FAIL() << "a cut byte count was accepted";
    } catch (const exception_io_data& e) {
        EXPECT_STREQ(e.what(), "Unsupported format or corrupted file");
    }
    EXPECT_EQ(g_number.get(), 1);  // settings read before the cut keep what they read
}

// Entries too short for the integer's width leave 7 and 1 unchanged, and the following text entry
// is still read.
TEST_F(ConfigStream, FailedIntegerReadKeepsTheValue) {
    entry(number_id, {1, 2});  // too short for 4 bytes
    entry(wide_id, le32(5));   // too short for 8 bytes
    entry(text_id, text_bytes("still read"));
    read();
    EXPECT_EQ(g_number.get(), 7);
    EXPECT_EQ(g_wide.get(), 1u);
    EXPECT_EQ(g_text.get(), "still read");
}

// A count of 1000 followed by 5 bytes: the text takes the 5 bytes that are there.
TEST_F(ConfigStream, DeclaredSizeBeyondTheDataTakesWhatIsThere) {
    entry(text_id, 1000, text_bytes("short"));
    read();
    EXPECT_EQ(g_text.get(), "short");
}

}  // namespace
}  // namespace orvex
