#pragma once
// A view's settings, its analyzer and a stream answering from memory.
#include <gtest/gtest.h>

#include <cmath>

#include "quenby/analysis/spectrum_analyzer.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/fake_stream.h"

namespace quenby::test {

class AnalyzerTest : public ::testing::Test {
protected:
    AnalyzerTest() { load_preset(settings, 1); }

    float level(int n) const { return analyzer.notes()[size_t(n)].level; }
    float peak(int n) const { return analyzer.notes()[size_t(n)].peak; }
    int32_t hold(int n) const { return analyzer.notes()[size_t(n)].hold; }

    // Centre of note n in bins, from the power formula.
    double centre_bin(int n) const {
        const double hz = settings.pitch_a4 * std::pow(2.0, (n - 57 - settings.transpose) / 12.0);
        return hz * (1 << settings.fft_size_log2) / stream.sample_rate;
    }
    uint32_t bins() const { return (1u << settings.fft_size_log2) / 2; }
    void flat(float value) {
        stream.set(bins(), 1, orvex::channel_front_center, [=](uint32_t, uint32_t) { return value; });
    }

    SpectrumSettings settings{};
    SpectrumAnalyzer analyzer{settings};
    FakeStream stream;
};

inline double db(double magnitude) { return 20 * std::log10(magnitude); }

}  // namespace quenby::test
