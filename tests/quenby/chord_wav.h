#pragma once
// A generated WAV of a chord, for the tests that play one through the stand-in host.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace quenby {

inline void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xFF)).put(char(v >> 8)); }
inline void put32(std::ofstream& out, uint32_t v) {
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

// 16-bit stereo PCM at 44.1 kHz: the same chord of equal-tempered notes in both channels.
inline void write_chord_wav(const std::string& path, const std::vector<int>& notes, double seconds, double amplitude) {
    constexpr uint32_t rate = 44100, channels = 2;
    const uint32_t frames = uint32_t(seconds * rate);
    const uint32_t data_size = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + data_size);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, data_size);
    for (uint32_t i = 0; i < frames; ++i) {
        double sample = 0;
        for (int n : notes) {
            const double hz = 440.0 * std::pow(2.0, (n - 57) / 12.0);
            sample += amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
        }
        const auto value = int16_t(std::lround(sample * 32767));
        put16(out, uint16_t(value));
        put16(out, uint16_t(value));
    }
}

}  // namespace quenby
