/*
 * Feeds blobs built byte by byte through load_settings, then checks the loaded fields and
 * settings_blob's output. A blob holds a 32-bit block size and the fixed block of that many bytes.
 * The bar colours counted in that block follow. Only when the custom-font flag is set do a length
 * byte and font bytes come last. Short, oversized and out-of-range data load by keeping defaults,
 * clamping and padding. Stream exceptions reach the caller. Saving must give back the presets and
 * any loaded record byte for byte.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/exceptions.h"
#include "quenby/settings/presets.h"
#include "quenby/settings/spectrum_settings.h"
#include "tests/quenby/blob_builder.h"

namespace quenby {
namespace {

using test::Blob;
using test::default_block;
using test::same_block;

// Counts reapply_settings calls so a test can see how often a load notifies its owner.
struct CountingOwner : SettingsOwner {
    void reapply_settings() override { ++calls; }
    int calls = 0;
};

// Wraps a byte vector in a memory reader over its data and size; the owner defaults to none.
bool load(SpectrumSettings& s, const std::vector<uint8_t>& bytes, SettingsOwner* owner = nullptr) {
    orvex::stream_reader_memory reader(bytes.data(), bytes.size());
    return load_settings(s, reader, owner);
}

// Copies a preset's byte span into a vector so it compares directly with settings_blob's result.
std::vector<uint8_t> bytes_of(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

TEST(SpectrumSettingsLoad, EmptyBlobChangesNothingAndTellsNobody) {
    SpectrumSettings s{};
    CountingOwner owner;
    // An empty stream returns false, leaves unloaded settings unloaded, and gives an empty saved
    // blob.
    EXPECT_FALSE(load(s, {}, &owner));
    EXPECT_FALSE(s.loaded());
    EXPECT_TRUE(settings_blob(s).empty());

    ASSERT_TRUE(load_preset(s, 1));
    // On loaded settings an empty stream keeps them as they were, since the saved blob is still
    // preset 1's. The owner is never called.
    EXPECT_FALSE(load(s, {}, &owner));
    EXPECT_EQ(settings_blob(s), bytes_of(preset_blob(1)));
    EXPECT_EQ(owner.calls, 0);
}

TEST(SpectrumSettingsLoad, EveryLoadWithDataTellsTheOwnerOnce) {
    SpectrumSettings s{};
    CountingOwner owner;
    EXPECT_TRUE(load_preset(s, 2, &owner));
    EXPECT_EQ(owner.calls, 1);
    // A single byte is enough to count as a load, and the owner is notified once more.
    EXPECT_TRUE(load(s, {0x00}, &owner));
    EXPECT_EQ(owner.calls, 2);
}

TEST(SpectrumSettingsLoad, ShortBlockSizeUsesWhatArrived) {
    // One to three bytes of block_size: the missing high bytes are zero and nothing follows,
    // so the record becomes preset 2's block with two black colours.
    const uint8_t size_bytes[3] = {0x2C, 0x00, 0x00};
    for (size_t delivered = 1; delivered <= 3; ++delivered) {
        SCOPED_TRACE(delivered);
        SpectrumSettings s{};
        // 0x2C is a block size of 44. However many of its bytes arrive, no block follows, so every
        // field keeps its default, including a colour count of two with no colour bytes behind it.
        ASSERT_TRUE(load(s, std::vector<uint8_t>(size_bytes, size_bytes + delivered)));
        EXPECT_TRUE(same_block(s, default_block()));
        ASSERT_TRUE(s.loaded());
        EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{0, 0}));
    }
}

TEST(SpectrumSettingsLoad, BlockSize40KeepsTheDefaultPeakColour) {
    SpectrumBlock b = test::preset_block(1);
    b.bar_color_count = 1;
    // A block size of 40 stops before the peak colour. That field keeps the default 0x606060,
    // while flags and the black key colour come from the stored bytes. The colour is read straight
    // after byte 40.
    const auto bytes = Blob().u32(40).block(b, 40).u32(0x123456).bytes;
    SpectrumSettings s{};
    ASSERT_TRUE(load(s, bytes));
    EXPECT_EQ(s.flags, 0x27E8u);
    EXPECT_EQ(s.black_key_color, 0x282828u);
    EXPECT_EQ(s.peak_color, 0x606060u);
    EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{0x123456}));
}

TEST(SpectrumSettingsLoad, BlockSize60SkipsTheExtraBytes) {
    SpectrumBlock b = test::preset_block(1);
    b.bar_color_count = 2;
    // The 16 bytes beyond the known 44 (60 - 44) are skipped, and the colours are read after them.
    const auto bytes = Blob().u32(60).block(b).fill(16, 0xEE).u32(0xAABBCC).u32(0x010203).bytes;
    SpectrumSettings s{};
    ASSERT_TRUE(load(s, bytes));
    EXPECT_TRUE(same_block(s, b));
    EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{0xAABBCC, 0x010203}));
}

TEST(SpectrumSettingsLoad, OnlyTheLow16BitsOfBlockSizeCount) {
    SpectrumBlock b = test::preset_block(1);
    b.bar_color_count = 1;
    SpectrumSettings s{};
    // 0x0001002C has 44 in its low 16 bits, so the value reads as an ordinary 44-byte block.
    ASSERT_TRUE(load(s, Blob().u32(0x0001002C).block(b).u32(7).bytes));
    EXPECT_TRUE(same_block(s, b));
    EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{7}));
}

TEST(SpectrumSettingsLoad, BlockSizeZeroReadsColoursStraightAway) {
    SpectrumSettings s{};
    // Size 0 means no block bytes. The default colour count of two decides how many colours are
    // read next.
    ASSERT_TRUE(load(s, Blob().u32(0).u32(0x11).u32(0x22).bytes));
    EXPECT_TRUE(same_block(s, default_block()));
    EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{0x11, 0x22}));
}

TEST(SpectrumSettingsLoad, TruncatedFixedBlockKeepsDefaultsForTheRest) {
    SpectrumBlock b = test::preset_block(1);
    SpectrumSettings s{};
    // 44 bytes are announced but only 10 arrive. Those 10 are used, and every later field,
    // including the colour count, keeps its default.
    ASSERT_TRUE(load(s, Blob().u32(44).block(b, 10).bytes));
    SpectrumBlock expected = default_block();
    std::memcpy(&expected, &b, 10);
    EXPECT_TRUE(same_block(s, expected));
    // The colour list still gets the default count's length, filled with black where no colour
    // bytes exist.
    EXPECT_EQ(s.bar_colors->size(), expected.bar_color_count);
}

// One clamp row: stored edits the block written to the blob, and loaded edits a copy of it into
// the block the load must produce.
struct ClampCase {
    const char* name;
    std::function<void(SpectrumBlock&)> stored;
    std::function<void(SpectrumBlock&)> loaded;  // applied to the stored block
};

class SpectrumSettingsClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(SpectrumSettingsClamp, LoadsAsExpected) {
    const ClampCase& c = GetParam();
    SpectrumBlock stored = test::preset_block(1);
    stored.bar_color_count = 1;
    c.stored(stored);
    SpectrumBlock expected = stored;
    c.loaded(expected);
    Blob blob;
    // Size 44, the block, then 1024 filler bytes, so even a count of 255 colours (1020 bytes)
    // finds data; the filler never reaches the checked fields.
    blob.u32(44).block(stored).fill(4 * 256, 0x5A);
    SpectrumSettings s{};
    ASSERT_TRUE(load(s, blob.bytes));
    EXPECT_EQ(s.note_first, expected.note_first);
    EXPECT_EQ(s.note_last, expected.note_last);
    EXPECT_EQ(s.bar_color_count, expected.bar_color_count);
    EXPECT_EQ(s.bar_style, expected.bar_style);
    EXPECT_EQ(s.amplitude_max, expected.amplitude_max);
    EXPECT_EQ(s.amplitude_min, expected.amplitude_min);
    EXPECT_EQ(s.fft_size_log2, expected.fft_size_log2);
    EXPECT_EQ(s.transpose, expected.transpose);
    EXPECT_EQ(s.pitch_a4, expected.pitch_a4);
    EXPECT_EQ(s.channel_mask, expected.channel_mask);
    EXPECT_TRUE(same_block(s, expected));
    // Whatever count survives clamping, the colour list has exactly that many entries.
    EXPECT_EQ(s.bar_colors->size(), s.bar_color_count);
}

// No-op edit for rows whose stored values must load unchanged.
auto none = [](SpectrumBlock&) {};

// Rows trace the load limits. note_first is capped at 129, and note_last stays in 12..141 and at
// least first + 12, so 20..25 becomes 20..32 and 140..100 becomes 129..141. A colour count of 0
// becomes 1, and a style above 5 becomes 0. amplitude_max may not exceed 80 and amplitude_min may
// not fall below -80, with min at most max - 10: max -75, min -60 becomes -70, -80. fft_size_log2
// stays in 10..15, transpose in -12..12 and pitch in 220..880, and the mask keeps its low 18 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, SpectrumSettingsClamp,
    ::testing::Values(
        ClampCase{"first129", [](SpectrumBlock& b) { b.note_first = 129, b.note_last = 141; }, none},
        ClampCase{"first130", [](SpectrumBlock& b) { b.note_first = 130, b.note_last = 141; },
                  [](SpectrumBlock& b) { b.note_first = 129; }},
        ClampCase{"first140last100", [](SpectrumBlock& b) { b.note_first = 140, b.note_last = 100; },
                  [](SpectrumBlock& b) { b.note_first = 129, b.note_last = 141; }},
        ClampCase{"first20last25", [](SpectrumBlock& b) { b.note_first = 20, b.note_last = 25; },
                  [](SpectrumBlock& b) { b.note_last = 32; }},
        ClampCase{"first0last12", [](SpectrumBlock& b) { b.note_first = 0, b.note_last = 12; }, none},
        ClampCase{"first0last11", [](SpectrumBlock& b) { b.note_first = 0, b.note_last = 11; },
                  [](SpectrumBlock& b) { b.note_last = 12; }},
        ClampCase{"last141", [](SpectrumBlock& b) { b.note_last = 141; }, none},
        ClampCase{"last142", [](SpectrumBlock& b) { b.note_last = 142; }, [](SpectrumBlock& b) { b.note_last = 141; }},
        ClampCase{"last255", [](SpectrumBlock& b) { b.note_last = 255; }, [](SpectrumBlock& b) { b.note_last = 141; }},
        ClampCase{"count0", [](SpectrumBlock& b) { b.bar_color_count = 0; },
                  [](SpectrumBlock& b) { b.bar_color_count = 1; }},
        ClampCase{"count255", [](SpectrumBlock& b) { b.bar_color_count = 255; }, none},
        ClampCase{"style5", [](SpectrumBlock& b) { b.bar_style = 5; }, none},
        ClampCase{"style6", [](SpectrumBlock& b) { b.bar_style = 6; }, [](SpectrumBlock& b) { b.bar_style = 0; }},
        ClampCase{"style255", [](SpectrumBlock& b) { b.bar_style = 255; }, [](SpectrumBlock& b) { b.bar_style = 0; }},
        ClampCase{"max80", [](SpectrumBlock& b) { b.amplitude_max = 80; }, none},
        ClampCase{"max81", [](SpectrumBlock& b) { b.amplitude_max = 81; },
                  [](SpectrumBlock& b) { b.amplitude_max = 80; }},
        ClampCase{"max127min127", [](SpectrumBlock& b) { b.amplitude_max = 127, b.amplitude_min = 127; },
                  [](SpectrumBlock& b) { b.amplitude_max = 80, b.amplitude_min = 70; }},
        ClampCase{"max-70min-80", [](SpectrumBlock& b) { b.amplitude_max = -70, b.amplitude_min = -80; }, none},
        ClampCase{"max-75min-60", [](SpectrumBlock& b) { b.amplitude_max = -75, b.amplitude_min = -60; },
                  [](SpectrumBlock& b) { b.amplitude_max = -70, b.amplitude_min = -80; }},
        ClampCase{"min-81", [](SpectrumBlock& b) { b.amplitude_min = -81; },
                  [](SpectrumBlock& b) { b.amplitude_min = -80; }},
        ClampCase{"min-90top-70", [](SpectrumBlock& b) { b.amplitude_max = -70, b.amplitude_min = -90; },
                  [](SpectrumBlock& b) { b.amplitude_min = -80; }},
        ClampCase{"max0min-5", [](SpectrumBlock& b) { b.amplitude_max = 0, b.amplitude_min = -5; },
                  [](SpectrumBlock& b) { b.amplitude_min = -10; }},
        ClampCase{"max0min-10", [](SpectrumBlock& b) { b.amplitude_max = 0, b.amplitude_min = -10; }, none},
        ClampCase{"fft10", [](SpectrumBlock& b) { b.fft_size_log2 = 10; }, none},
        ClampCase{"fft15", [](SpectrumBlock& b) { b.fft_size_log2 = 15; }, none},
        ClampCase{"fft9", [](SpectrumBlock& b) { b.fft_size_log2 = 9; }, [](SpectrumBlock& b) { b.fft_size_log2 = 10; }},
        ClampCase{"fft16", [](SpectrumBlock& b) { b.fft_size_log2 = 16; },
                  [](SpectrumBlock& b) { b.fft_size_log2 = 15; }},
        ClampCase{"fft-128", [](SpectrumBlock& b) { b.fft_size_log2 = -128; },
                  [](SpectrumBlock& b) { b.fft_size_log2 = 10; }},
        ClampCase{"transpose-12", [](SpectrumBlock& b) { b.transpose = -12; }, none},
        ClampCase{"transpose12", [](SpectrumBlock& b) { b.transpose = 12; }, none},
        ClampCase{"transpose-13", [](SpectrumBlock& b) { b.transpose = -13; },
                  [](SpectrumBlock& b) { b.transpose = -12; }},
        ClampCase{"transpose13", [](SpectrumBlock& b) { b.transpose = 13; }, [](SpectrumBlock& b) { b.transpose = 12; }},
        ClampCase{"pitch220", [](SpectrumBlock& b) { b.pitch_a4 = 220; }, none},
        ClampCase{"pitch880", [](SpectrumBlock& b) { b.pitch_a4 = 880; }, none},
        ClampCase{"pitch219", [](SpectrumBlock& b) { b.pitch_a4 = 219; }, [](SpectrumBlock& b) { b.pitch_a4 = 220; }},
        ClampCase{"pitch881", [](SpectrumBlock& b) { b.pitch_a4 = 881; }, [](SpectrumBlock& b) { b.pitch_a4 = 880; }},
        ClampCase{"pitch0", [](SpectrumBlock& b) { b.pitch_a4 = 0; }, [](SpectrumBlock& b) { b.pitch_a4 = 220; }},
        ClampCase{"pitch65535", [](SpectrumBlock& b) { b.pitch_a4 = 65535; },
                  [](SpectrumBlock& b) { b.pitch_a4 = 880; }},
        ClampCase{"channels", [](SpectrumBlock& b) { b.channel_mask = 0xFFFFFFFF; },
                  [](SpectrumBlock& b) { b.channel_mask = 0x3FFFF; }},
        ClampCase{"unclampedValues",
                  [](SpectrumBlock& b) {
                      // Hold, gravity, interval and colours load as stored, even at values the
                      // dialog's own limits would move.
                      b.peak_hold_time = 65535, b.peak_gravity = 0, b.interval = 0, b.text_color = 0xFFFFFFFF;
                      b.peak_color = 0x12345678;
                  },
                  none},
        ClampCase{"unknownFlagsAndEdge3", [](SpectrumBlock& b) { b.flags = 0xFFFF8003u & ~uint32_t(custom_font); },
                  none}),
    [](const ::testing::TestParamInfo<ClampCase>& info) {
        // Parameter names allow no '-', so each minus sign in a row name becomes 'm'.
        std::string name;
        for (char c : std::string(info.param.name))
            name += c == '-' ? 'm' : c;
        return name;
    });

TEST(SpectrumSettingsLoad, MissingColoursStayBlack) {
    SpectrumBlock b = test::preset_block(1);  // six colours announced
    // Two whole colours and two stray bytes follow. The partial colour takes those bytes as its
    // low ones (0x1234), and the three colours that never arrived stay 0.
    const auto bytes = Blob().u32(44).block(b).u32(0x0000FF).u32(0x00FF00).raw({0x34, 0x12}).bytes;
    SpectrumSettings s{};
    ASSERT_TRUE(load(s, bytes));
    EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{0x0000FF, 0x00FF00, 0x1234, 0, 0, 0}));
}

TEST(SpectrumSettingsLoad, ColourListIsReplacedOnEveryLoad) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 1));
    ASSERT_EQ(s.bar_colors->size(), 6u);
    // A second load leaves two colours, not six with the first two overwritten.
    ASSERT_TRUE(load_preset(s, 2));
    EXPECT_EQ(*s.bar_colors, (std::vector<uint32_t>{0xFF0000, 0xFFF0C0}));
}

struct FontCase {
    int length_byte;  // -1: no length byte at all
    size_t expected_read;
};

class SpectrumSettingsFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(SpectrumSettingsFont, ReadsTheLimitedLengthIntoAZeroedBlock) {
    const FontCase& c = GetParam();
    SpectrumBlock b = test::preset_block(2);
    b.flags |= custom_font;
    Blob blob;
    // The record is the size, the block and two colours. The optional length byte comes next, then
    // 256 face bytes that are never zero, so any zero in the result was written by the loader.
    blob.record(b, {0xFF0000, 0xFFF0C0});
    if (c.length_byte >= 0) blob.u8(uint8_t(c.length_byte));
    for (int i = 0; i < 256; ++i) blob.u8(uint8_t(i + 1));  // never zero
    SpectrumSettings s{};
    // The 0xCC filler shows which bytes the load touched: each must end as a face byte or 0.
    s.font.fill(0xCC);
    orvex::stream_reader_memory reader(blob.bytes.data(), blob.bytes.size());
    ASSERT_TRUE(load_settings(s, reader));
    for (size_t i = 0; i < font_size; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.font[i], i < c.expected_read ? uint8_t(i + 1) : 0);
    }
    // 48 bytes of size and block and 8 of colours come first, then the length byte when present.
    // After them come only the bytes actually read, so a length above 75 reads 75 and leaves the
    // rest unread.
    const size_t after_font = 48 + 8 + (c.length_byte >= 0 ? 1 : 0) + c.expected_read;
    EXPECT_EQ(reader.remaining(), blob.bytes.size() - after_font);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SpectrumSettingsFont,
                         ::testing::Values(FontCase{0, 0}, FontCase{15, 15}, FontCase{75, 75}, FontCase{76, 75},
                                           FontCase{200, 75}));

TEST(SpectrumSettingsLoad, FontLengthMissingLeavesAZeroFont) {
    SpectrumBlock b = test::preset_block(2);
    b.flags |= custom_font;
    SpectrumSettings s{};
    s.font.fill(0xCC);
    // The flag is set but the stream ends after the colours, so the font is zeroed rather than
    // left at 0xCC.
    ASSERT_TRUE(load(s, Blob().record(b, {1, 2}).bytes));
    EXPECT_EQ(s.font, FontBlock{});
}

TEST(SpectrumSettingsLoad, WithoutCustomFontTheFontStaysAndNoFontBytesAreRead) {
    SpectrumSettings s{};
    s.font.fill(0xCC);
    // Without the flag, the 16 trailing bytes (a 15 and fifteen 'x') stay unread, and the 0xCC
    // font is untouched.
    const auto bytes = Blob().record(test::preset_block(2), {1, 2}).u8(15).fill(15, 'x').bytes;
    orvex::stream_reader_memory reader(bytes.data(), bytes.size());
    ASSERT_TRUE(load_settings(s, reader));
    FontBlock expected;
    expected.fill(0xCC);
    EXPECT_EQ(s.font, expected);
    EXPECT_EQ(reader.remaining(), 16u);
}

// Serves preset 1 and fails like a broken file once a read reaches `fail_at`.
class ThrowingReader final : public orvex::stream_reader {
public:
    explicit ThrowingReader(size_t fail_at) : fail_at_(fail_at) {}
    size_t read(void* buffer, size_t size, orvex::abort_callback& abort) override {
        // A read that would end past fail_at_ throws before serving anything. pos_ advances only
        // on reads that succeed, so it counts bytes already delivered.
        if (pos_ + size > fail_at_) throw orvex::exception_io("Read error");
        pos_ += size;
        return inner_.read(buffer, size, abort);
    }

private:
    orvex::stream_reader_memory inner_{preset_blob(1).data(), preset_blob(1).size()};
    size_t fail_at_;
    size_t pos_ = 0;
};

TEST(SpectrumSettingsLoad, StreamErrorsPassToTheCaller) {
    SpectrumSettings s{};
    // A limit of 0 fails the very first read, and nothing is loaded.
    ThrowingReader failing_at_once(0);
    EXPECT_THROW(load_settings(s, failing_at_once), orvex::exception_io);
    EXPECT_FALSE(s.loaded());
    // 52 bytes cover the size, the block and one colour, so the failure comes during the colours
    // and still reaches the caller.
    ThrowingReader failing_in_colours(4 + 44 + 4);
    EXPECT_THROW(load_settings(s, failing_in_colours), orvex::exception_io);
}

TEST(SpectrumSettingsSave, PresetsSaveByteForByte) {
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        SpectrumSettings s{};
        ASSERT_TRUE(load_preset(s, n));
        // Loading a preset and then saving gives back its blob exactly.
        EXPECT_EQ(settings_blob(s), bytes_of(preset_blob(n)));
    }
}

TEST(SpectrumSettingsSave, UnknownFlagBitsAndOddValuesRoundTrip) {
    SpectrumBlock b = test::preset_block(1);
    // Flag bits with no name, a hold of 60001 and an interval of 3 load and save unchanged.
    b.flags = 0xFFFF8003u & ~uint32_t(custom_font);
    b.peak_hold_time = 60001;
    b.interval = 3;
    const auto bytes = Blob().record(b, {1, 2, 3, 4, 5, 6}).bytes;
    SpectrumSettings s{};
    ASSERT_TRUE(load(s, bytes));
    EXPECT_EQ(settings_blob(s), bytes);
}

TEST(SpectrumSettingsSave, CustomFontWritesTheFaceNameAndItsHeader) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 2));
    s.flags |= custom_font;
    s.font.fill(0);
    s.font[0] = 0xF4;  // height -12
    s.font[1] = s.font[2] = s.font[3] = 0xFF;
    std::memcpy(s.font.data() + font_face_offset, "Arial", 5);
    s.font[40] = 0x77;  // past the terminator: not stored
    const std::vector<uint8_t> blob = settings_blob(s);
    // 48 bytes of size and block, two colours, a length byte and 15 font bytes. The length byte
    // holds 15, and those bytes are the font block's first 15, unchanged.
    ASSERT_EQ(blob.size(), 48u + 4 * 2 + 16);
    EXPECT_EQ(blob[56], 15);
    EXPECT_TRUE(std::equal(blob.begin() + 57, blob.end(), s.font.begin()));

    SpectrumSettings back{};
    ASSERT_TRUE(load(back, blob));
    FontBlock expected = s.font;
    // The byte past the stored length was not saved, and the loader zeroes the font before
    // reading, so it comes back as 0.
    expected[40] = 0;
    EXPECT_EQ(back.font, expected);
    EXPECT_EQ(settings_blob(back), blob);
}

TEST(SpectrumSettingsSave, UnterminatedFaceNameStaysWithinTheLimit) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 2));
    s.flags |= custom_font;
    s.font.fill('A');
    const std::vector<uint8_t> blob = settings_blob(s);
    // With no terminator, the save stops at font_length_limit bytes, and the length byte records
    // that limit.
    ASSERT_EQ(blob.size(), 56u + 1 + font_length_limit);
    EXPECT_EQ(blob[56], font_length_limit);
    SpectrumSettings back{};
    ASSERT_TRUE(load(back, blob));
    EXPECT_EQ(settings_blob(back), blob);
}

TEST(SpectrumSettingsSave, ColourListShorterThanItsCountIsPaddedWithBlack) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 2));
    s.bar_color_count = 3;
    const std::vector<uint8_t> blob = settings_blob(s);
    // A count of 3 saves three colours, and the missing third is written as 0.
    ASSERT_EQ(blob.size(), 48u + 12);
    SpectrumSettings back{};
    ASSERT_TRUE(load(back, blob));
    EXPECT_EQ(*back.bar_colors, (std::vector<uint32_t>{0xFF0000, 0xFFF0C0, 0}));
}

TEST(SpectrumSettingsTables, ChannelCaptionJoinsShortNames) {
    // A space comes before each set channel's short name, in bit order. Bits past the 18 named
    // channels are ignored, so 0xFFFFFFFF gives all 18 names.
    EXPECT_EQ(channel_caption(0x3), " FL FR");
    EXPECT_EQ(channel_caption(0x4), " FC");
    EXPECT_EQ(channel_caption(0), "");
    EXPECT_EQ(channel_caption(0xFFFFFFFF),
              " FL FR FC LFE BL BR FLC FRC BC SL SR TC TFL TFC TFR TBL TBC TBR");
}

}  // namespace
}  // namespace quenby
