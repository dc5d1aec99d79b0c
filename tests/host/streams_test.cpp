/*
 * Tests of stream_writer_buffer, stream_reader_memory and stream_reader_limited: little-endian
 * integers, length-prefixed strings, short reads, the data error on cut input, limited views and
 * skipping. Every test works on an in-memory vector and passes abort_never(), so no call is
 * cancelled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/streams.h"

namespace orvex {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    // Each int is cut to its low 8 bits.
    for (int b : list) out.push_back(uint8_t(b));
    return out;
}

TEST(Streams, LittleEndianRoundTrip) {
    std::vector<uint8_t> data;
    stream_writer_buffer w(data);
    w.write_lendian<uint32_t>(0x01020304u, abort_never());
    w.write_lendian<int16_t>(-2, abort_never());
    w.write_lendian<uint64_t>(0x1122334455667788ull, abort_never());
    // 0x01020304 is written as 04 03 02 01, and -2 as an int16_t is 0xFFFE, written FE FF.
    EXPECT_EQ(data, bytes({4, 3, 2, 1, 0xFE, 0xFF, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));

    stream_reader_memory r(data.data(), data.size());
    EXPECT_EQ(r.read_lendian<uint32_t>(abort_never()), 0x01020304u);
    EXPECT_EQ(r.read_lendian<int16_t>(abort_never()), -2);
    EXPECT_EQ(r.read_lendian<uint64_t>(abort_never()), 0x1122334455667788ull);
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Streams, ExactReadPastTheEndRaisesTheDataError) {
    const auto data = bytes({1, 2, 3});
    stream_reader_memory r(data.data(), data.size());
    try {
        // read_lendian needs every byte of the value; 3 of 4 raises exception_io_data with the
        // host's text.
        r.read_lendian<uint32_t>(abort_never());
        FAIL() << "a 4-byte read of 3 bytes succeeded";
    } catch (const exception_io_data& e) {
        EXPECT_STREQ(e.what(), "Unsupported format or corrupted file");
    }
}

TEST(Streams, PlainReadReportsWhatWasDelivered) {
    const auto data = bytes({1, 2, 3});
    stream_reader_memory r(data.data(), data.size());
    uint8_t buffer[8] = {};
    // A plain read answers the count delivered, 3, and then 0 at the end, without raising.
    EXPECT_EQ(r.read(buffer, 8, abort_never()), 3u);
    EXPECT_EQ(r.read(buffer, 8, abort_never()), 0u);
}

TEST(Streams, StringRoundTrip) {
    std::vector<uint8_t> data;
    stream_writer_buffer w(data);
    const std::string text = "Grüße \xF0\x9F\x8E\xB5";
    // The text holds multibyte UTF-8, and the length passed is its byte count; the empty string
    // must round-trip as well.
    w.write_string(text.data(), text.size(), abort_never());
    w.write_string("", 0, abort_never());
    stream_reader_memory r(data.data(), data.size());
    EXPECT_EQ(r.read_string(abort_never()), text);
    EXPECT_EQ(r.read_string(abort_never()), "");
}

TEST(Streams, AbsurdStringLengthFailsCleanly) {
    // A length of 4 GiB − 1 over a handful of bytes: an error, not an allocation of the count.
    for (uint32_t length : {0xFFFFFFFFu, 0x7FFFFFFFu, 5u}) {
        std::vector<uint8_t> data;
        stream_writer_buffer w(data);
        w.write_lendian<uint32_t>(length, abort_never());
        w.write("abcd", 4, abort_never());
        stream_reader_memory r(data.data(), data.size());
        // Only 4 bytes follow each prefix, so every length, even 5, exceeds the data and must
        // raise.
        EXPECT_THROW(r.read_string(abort_never()), exception_io_data) << length;
    }
}

TEST(Streams, LimitedViewStopsAtItsLimitAndDrains) {
    const auto data = bytes({1, 2, 3, 4, 5, 6, 7, 8});
    stream_reader_memory base(data.data(), data.size());
    {
        stream_reader_limited view(base, 5);
        uint8_t buffer[8] = {};
        // A view of 5 over 8 bytes delivers 5, the last being 5, and then 0.
        EXPECT_EQ(view.read(buffer, 8, abort_never()), 5u);
        EXPECT_EQ(buffer[4], 5);
        EXPECT_EQ(view.read(buffer, 8, abort_never()), 0u);
    }
    {
        stream_reader_memory again(data.data(), data.size());
        stream_reader_limited view(again, 6);
        EXPECT_EQ(view.read_lendian<uint8_t>(abort_never()), 1);
        // After one byte, drain passes over the view's other five, so the next byte of the base
        // reader is the seventh, 7.
        view.drain(abort_never());
        EXPECT_EQ(view.remaining(), 0u);
        EXPECT_EQ(again.read_lendian<uint8_t>(abort_never()), 7);  // the view's tail was passed over
    }
}

TEST(Streams, LimitBeyondTheDataEndsWithTheData) {
    const auto data = bytes({1, 2, 3});
    stream_reader_memory base(data.data(), data.size());
    stream_reader_limited view(base, 100);
    // The view ends with the 3 bytes of data, and drain stops at the end without an error.
    EXPECT_EQ(view.read_all(abort_never()), data);
    view.drain(abort_never());
    EXPECT_EQ(base.remaining(), 0u);
}

TEST(Streams, SkipMovesForwardAndReportsTheCount) {
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    stream_reader_memory r(data.data(), data.size());
    EXPECT_EQ(r.skip(9000, abort_never()), 9000u);
    EXPECT_EQ(r.read_lendian<uint8_t>(abort_never()), uint8_t(9000));
    // Reading the byte at 9000, whose value is 9000 cut to 8 bits, leaves 999 of the 10000, so the
    // skip reports 999 rather than 5000.
    EXPECT_EQ(r.skip(5000, abort_never()), 999u);
}

}  // namespace
}  // namespace orvex
