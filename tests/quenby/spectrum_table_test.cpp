// One table of ticks whose levels, peaks and holds are checked bit for bit. The expected
// digests were worked out by the native build; the win64 and the shipped i686 build must give
// the same bits, and so must a calling thread that runs the x87 unit at 53 bits of precision,
// as threads of a host built with the usual Windows runtime do.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/fake_stream.h"

namespace quenby {
namespace {

#if defined(__i386__) || defined(__x86_64__)
// Sets the x87 precision control of the calling thread (bits 8-9 of the control word) for
// the life of the object.
class X87Precision {
public:
    explicit X87Precision(uint16_t bits) {
        __asm__ volatile("fnstcw %0" : "=m"(saved_) : : "memory");
        set(uint16_t((saved_ & ~0x0300) | bits));
    }
    ~X87Precision() { set(saved_); }
    static uint16_t current() {
        uint16_t word = 0;
        __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
        return word;
    }

private:
    static void set(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word) : "memory"); }
    uint16_t saved_ = 0;
};
constexpr uint16_t precision_53 = 0x0200;
#endif

struct Tick {
    int32_t elapsed_ms;
    uint32_t seed;      // of a pseudo-random spectrum, when `flat` is 0
    uint32_t flat = 0;  // bit pattern of the one magnitude of every bin
};

struct TableCase {
    const char* name;
    int fft_size_log2;
    uint32_t sample_rate;
    int transpose;
    int pitch_a4;
    uint16_t peak_hold_time;
    uint16_t peak_gravity;
    std::vector<Tick> ticks;
    uint64_t digest;  // of every note's level, peak and hold after every tick
};

// Magnitudes in [0, 1) from the bin and a seed, by integer steps only.
float pseudo_random(uint32_t bin, uint32_t seed) {
    uint32_t h = (bin + 1) * 2654435761u ^ seed;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// Ticks mixing random spectra with flat ones, so that levels also meet their fallen peaks.
std::vector<Tick> mixed_ticks(uint32_t seed, int count) {
    const uint32_t flats[] = {0x3c63fc05u, 0x3c371d79u, 0x3f000000u, 0x3727c5acu, 0u};
    std::vector<Tick> ticks;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int32_t elapsed = int32_t(1 + (seed >> 24) % 60);
        if ((seed >> 8) % 3 == 0)
            ticks.push_back({elapsed, 0, flats[(seed >> 12) % 5] | 0x80000000u});
        else
            ticks.push_back({elapsed, seed});
    }
    return ticks;
}

// Two 32 ms ticks of flat spectra: the second level equals the first one's peak after its fall
// (no hold, gravity 1859), so it must renew the hold.
std::vector<Tick> equal_level_ticks() {
    return {{32, 0, 0x3c63fc05u | 0x80000000u}, {32, 0, 0x3c371d79u | 0x80000000u}};
}

uint64_t run_table_case(const TableCase& c) {
    SpectrumSettings settings{};
    load_preset(settings, 1);
    settings.fft_size_log2 = int8_t(c.fft_size_log2);
    settings.transpose = int8_t(c.transpose);
    settings.pitch_a4 = uint16_t(c.pitch_a4);
    settings.peak_hold_time = c.peak_hold_time;
    settings.peak_gravity = c.peak_gravity;
    settings.note_first = 0;
    settings.note_last = 142;
    SpectrumAnalyzer analyzer(settings);
    test::FakeStream stream;
    stream.sample_rate = c.sample_rate;
    const uint32_t bins = (1u << c.fft_size_log2) / 2;
    uint64_t digest = 14695981039346656037ull;
    auto mix = [&](uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            digest ^= (word >> (8 * i)) & 0xFF;
            digest *= 1099511628211ull;
        }
    };
    for (const Tick& tick : c.ticks) {
        // The top bit marks a flat tick, so that a flat magnitude of +0.0 stays distinct.
        const bool flat = (tick.flat & 0x80000000u) != 0;
        const float magnitude = std::bit_cast<float>(tick.flat & 0x7FFFFFFFu);
        stream.set(bins, 1, orvex::channel_front_center,
                   [&](uint32_t bin, uint32_t) { return flat ? magnitude : pseudo_random(bin, tick.seed); });
        EXPECT_TRUE(analyzer.update(tick.elapsed_ms, stream));
        for (const NoteRecord& note : analyzer.notes()) {
            mix(std::bit_cast<uint32_t>(note.level));
            mix(std::bit_cast<uint32_t>(note.peak));
            mix(uint32_t(note.hold));
        }
    }
    return digest;
}

const std::vector<TableCase>& table() {
    static const std::vector<TableCase> cases = {
        {"equal level renews the hold", 10, 44100, 0, 440, 0, 1859, equal_level_ticks(), 0x439724a0806c10c7ull},
        // Band values whose last bit depends on 64-bit x87 precision in the band planning.
        {"extended precision", 15, 44100, 2, 455, 500, 50, {{25, 3461565183u}}, 0x55f307748f361262ull},
        {"N 1024 at 8 kHz", 10, 8000, -12, 220, 0, 50, mixed_ticks(1, 40), 0xfb3a0e225b3cfab0ull},
        {"N 2048 at 44.1 kHz", 11, 44100, 0, 440, 100, 1859, mixed_ticks(2, 40), 0xdaa78ff2fbfab964ull},
        {"N 4096 at 48 kHz", 12, 48000, 5, 432, 500, 500, mixed_ticks(3, 40), 0xd73b01fe0fb45dfdull},
        {"N 8192 at 96 kHz", 13, 96000, -7, 880, 25, 65535, mixed_ticks(4, 30), 0xabe8c2b5ad7f893bull},
        {"N 16384 at 22.05 kHz", 14, 22050, 12, 415, 1000, 0, mixed_ticks(5, 30), 0x9ecb0562a77b7502ull},
        {"N 32768 at 192 kHz", 15, 192000, -1, 466, 0, 9999, mixed_ticks(6, 20), 0x97718b1129c5fc32ull},
    };
    return cases;
}

TEST(SpectrumTable, EveryBuildGivesTheSameBits) {
    for (const TableCase& c : table()) {
        const uint64_t got = run_table_case(c);
        EXPECT_EQ(got, c.digest) << c.name << ": got 0x" << std::hex << got;
    }
}

#if defined(__i386__) || defined(__x86_64__)
TEST(SpectrumTable, CallerAt53BitsOfX87Precision) {
    const X87Precision host_like(precision_53);
    const uint16_t before = X87Precision::current();
    for (const TableCase& c : table()) {
        const uint64_t got = run_table_case(c);
        EXPECT_EQ(got, c.digest) << c.name << ": got 0x" << std::hex << got;
        EXPECT_EQ(X87Precision::current(), before) << "the caller's control word is given back";
    }
}
#endif

// The case the table starts with, spelled out: after the second tick every shown note holds
// its peak again (hold 0 is the hold time), at exactly the level.
TEST(SpectrumTable, LevelEqualToTheFallenPeakRenewsTheHold) {
    const TableCase& c = table()[0];
    SpectrumSettings settings{};
    load_preset(settings, 1);
    settings.fft_size_log2 = 10;
    settings.peak_hold_time = 0;
    settings.peak_gravity = 1859;
    SpectrumAnalyzer analyzer(settings);
    test::FakeStream stream;
    for (const Tick& tick : c.ticks) {
        const float magnitude = std::bit_cast<float>(tick.flat & 0x7FFFFFFFu);
        stream.set(512, 1, orvex::channel_front_center, [&](uint32_t, uint32_t) { return magnitude; });
        ASSERT_TRUE(analyzer.update(tick.elapsed_ms, stream));
    }
    for (int n = settings.note_first; n <= settings.note_last; ++n) {
        const NoteRecord& note = analyzer.notes()[size_t(n)];
        if (note.level == -100.0f) continue;  // above the highest bin
        EXPECT_EQ(note.hold, 0) << n;
        EXPECT_EQ(note.peak, note.level) << n;
    }
}

}  // namespace
}  // namespace quenby
