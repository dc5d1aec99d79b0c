#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "core_fixture.h"
#include "orvex/core/fft.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/random_source.h"
#include "orvex/core/spectrum.h"
#include "orvex/core/visualisation.h"
#include "wav_fixture.h"

namespace orvex::core {
namespace {

// Sizes cover every shape of the passes: radix-2 alone, radix-4 alone, both, and the four-lane
// passes of larger sizes. The transform runs in single precision: its error grows with the
// size and the magnitude of the input, hence a bound relative to n (inputs are within 1.3).
TEST(RealFft, MatchesADirectTransform) {
    for (size_t n : {2u, 4u, 8u, 16u, 64u, 128u, 1024u, 2048u}) {
        std::vector<float> x(n);
        for (size_t i = 0; i < n; ++i) x[i] = float(std::sin(double(i) * 1.7) + 0.3 * std::cos(double(i * i)));
        RealFft fft(n);
        std::vector<std::complex<float>> got(n / 2);
        fft.transform(x.data(), got.data());
        const double bound = 2e-6 * double(n);
        for (size_t k = 0; k < n / 2; ++k) {
            std::complex<double> want = 0;
            for (size_t i = 0; i < n; ++i) want += double(x[i]) * std::polar(1.0, -2.0 * std::numbers::pi * double(k * i % n) / double(n));
            ASSERT_NEAR(got[k].real(), want.real(), bound) << n << " " << k;
            ASSERT_NEAR(got[k].imag(), want.imag(), bound) << n << " " << k;
        }
    }
}

// n samples of a tone with noise (seeded by n) and signed zeros; with `tiny`, some values
// far below the rest too.
std::vector<float> mixed_signal(size_t n, bool tiny) {
    std::vector<float> x(n);
    uint32_t state = uint32_t(n);
    for (size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = float(state >> 8) / float(1 << 24) - 0.5f;
        x[i] = i % 97 == 5             ? -0.0f
               : tiny && i % 89 == 3 ? 1e-30f
                                       : float(std::sin(double(i) * 0.37)) * 3.0f + noise;
    }
    return x;
}

// The SSE2 kernels (first radix-4 pass, magnitudes) hold every bit of the portable ones, for
// every size the view asks for and the small ones where only part of the work is vectorised.
// The input mixes tones, noise, signed zeros and values far apart in size, and the spectrum
// is written interleaved as for stereo. Every build of ours targets SSE2.
#if defined(__SSE2__)
TEST(RealFft, Sse2KernelsGiveThePortableBits) {
    for (size_t n = 8; n <= 32768; n *= 2) {
        RealFft portable(n, FftKernels::portable), sse2(n, FftKernels::sse2);
        const std::vector<float> x = mixed_signal(n, true);
        std::vector<std::complex<float>> want(n / 2), got(n / 2);
        portable.transform(x.data(), want.data());
        sse2.transform(x.data(), got.data());
        ASSERT_EQ(0, std::memcmp(want.data(), got.data(), n / 2 * sizeof want[0])) << "transform, n = " << n;

        std::vector<float> want_m(n, -1.0f), got_m(n, -1.0f);
        for (RealFft* fft : {&portable, &sse2}) {
            for (size_t j = 0; j < n / 2; ++j) {
                fft->packed_real()[j] = x[2 * j];
                fft->packed_imag()[j] = x[2 * j + 1];
            }
        }
        portable.magnitudes(want_m.data() + 1, 2, 0.37f);
        sse2.magnitudes(got_m.data() + 1, 2, 0.37f);
        ASSERT_EQ(0, std::memcmp(want_m.data(), got_m.data(), n * sizeof(float))) << "magnitudes, n = " << n;
    }
}
#endif

// The transform's bits are pinned: a faster kernel must give exactly what the view has always
// drawn. One FNV-1a hash over the spectrum and the magnitudes of a fixed input for every size
// from 2 to 32768 (the same in the 32-bit and the 64-bit builds).
TEST(RealFft, BitsArePinned) {
    uint64_t hash = 14695981039346656037ull;
    auto add = [&](const void* data, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    for (size_t n = 2; n <= 32768; n *= 2) {
        RealFft fft(n);
        const std::vector<float> x = mixed_signal(n, false);
        std::vector<std::complex<float>> spectrum(n / 2);
        fft.transform(x.data(), spectrum.data());
        add(spectrum.data(), spectrum.size() * sizeof spectrum[0]);
        for (size_t j = 0; j < n / 2; ++j) {
            fft.packed_real()[j] = x[2 * j];
            fft.packed_imag()[j] = x[2 * j + 1];
        }
        std::vector<float> magnitudes(n / 2);
        fft.magnitudes(magnitudes.data(), 1, 0.37f);
        add(magnitudes.data(), magnitudes.size() * sizeof(float));
    }
    EXPECT_EQ(hash, 0x7b230bcb91db48dcull) << std::hex << hash;
}

Pcm sine_pcm(double frequency, uint32_t rate, uint32_t channels, size_t frames, double amplitude = 1.0) {
    Pcm pcm;
    pcm.sample_rate = rate;
    pcm.channels = channels;
    pcm.channel_config = default_channel_config(channels);
    pcm.samples = test::sine(frequency, amplitude, rate, channels, frames);
    return pcm;
}

class SpectrumSizes : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SpectrumSizes, FullScaleSineAtABinCentreGivesAboutOneInThatBin) {
    const uint32_t n = GetParam();
    const uint32_t rate = 44100;
    const uint32_t bin = n / 8 + 3;
    const double frequency = double(bin) * rate / n;
    Pcm pcm = sine_pcm(frequency, rate, 1, 3 * size_t(n));
    SpectrumAnalyser analyser;
    audio_chunk_impl chunk;
    ASSERT_TRUE(analyser.analyse(pcm, 1.5 * n / rate, n, chunk));
    EXPECT_EQ(chunk.sample_rate(), rate);
    EXPECT_EQ(chunk.channels(), 1u);
    EXPECT_EQ(chunk.channel_config(), uint32_t(channel_front_center));
    EXPECT_EQ(chunk.sample_count(), n / 2);
    ASSERT_GE(chunk.allocated(), n / 2);
    const float* v = chunk.data();
    EXPECT_NEAR(v[bin], 1.0, 0.01);
    EXPECT_NEAR(v[bin - 1], 0.5, 0.01);  // Hann leakage into the neighbours
    EXPECT_NEAR(v[bin + 1], 0.5, 0.01);
    for (uint32_t k = 0; k < n / 2; ++k)
        if (k + 1 < bin || k > bin + 1) {
            ASSERT_LT(v[k], 0.01) << k;
        }
}

INSTANTIATE_TEST_SUITE_P(All, SpectrumSizes, ::testing::Values(64u, 1024u, 2048u, 4096u, 8192u, 16384u, 32768u));

TEST(Spectrum, StereoBinsAreInterleavedByChannel) {
    const uint32_t n = 1024, rate = 48000;
    Pcm pcm;
    pcm.sample_rate = rate;
    pcm.channels = 2;
    pcm.channel_config = channel_front_left | channel_front_right;
    auto left = test::sine(double(100) * rate / n, 1.0, rate, 1, 4 * n);
    auto right = test::sine(double(200) * rate / n, 0.5, rate, 1, 4 * n);
    for (size_t i = 0; i < left.size(); ++i) {
        pcm.samples.push_back(left[i]);
        pcm.samples.push_back(right[i]);
    }
    SpectrumAnalyser analyser;
    audio_chunk_impl chunk;
    ASSERT_TRUE(analyser.analyse(pcm, 0.04, n, chunk));
    EXPECT_EQ(chunk.channels(), 2u);
    EXPECT_EQ(chunk.channel_config(), 3u);
    const float* v = chunk.data();
    EXPECT_NEAR(v[100 * 2 + 0], 1.0, 0.01);
    EXPECT_LT(v[100 * 2 + 1], 0.01);
    EXPECT_NEAR(v[200 * 2 + 1], 0.5, 0.01);
    EXPECT_LT(v[200 * 2 + 0], 0.01);
}

// Stereo has a path of its own: every bit of both channels must be what the same two channels
// give inside a three-channel layout, which takes the general one. The samples mix tones,
// noise and signed zeros, and the sizes include those too small for four pairs at a time.
TEST(Spectrum, StereoGivesTheBitsOfTheSameChannelsInAWiderLayout) {
    const uint32_t rate = 44100;
    for (uint32_t n = 2; n <= 32768; n *= 2) {
        const size_t frames = 3 * size_t(n);
        Pcm stereo, three;
        stereo.sample_rate = three.sample_rate = rate;
        stereo.channels = 2;
        stereo.channel_config = channel_front_left | channel_front_right;
        three.channels = 3;
        three.channel_config = default_channel_config(3);
        uint32_t state = n;
        for (size_t i = 0; i < frames; ++i) {
            float frame[3];
            for (float& v : frame) {
                state = state * 1664525u + 1013904223u;
                v = float(state >> 8) / float(1 << 24) - 0.5f;
            }
            frame[0] += float(std::sin(double(i) * 0.37));
            if (i % 97 == 5) frame[1] = -0.0f;
            stereo.samples.insert(stereo.samples.end(), frame, frame + 2);
            three.samples.insert(three.samples.end(), frame, frame + 3);
        }
        SpectrumAnalyser a, b;
        audio_chunk_impl two_channels, three_channels;
        const double time = 1.5 * n / rate;  // the window lies inside the audio
        ASSERT_TRUE(a.analyse(stereo, time, n, two_channels)) << n;
        ASSERT_TRUE(b.analyse(three, time, n, three_channels)) << n;
        for (uint32_t k = 0; k < n / 2; ++k)
            for (uint32_t c = 0; c < 2; ++c) {
                const float got = two_channels.data()[2 * k + c], want = three_channels.data()[3 * k + c];
                ASSERT_EQ(0, std::memcmp(&got, &want, sizeof got)) << "n " << n << " bin " << k << " channel " << c;
            }
    }
}

TEST(Spectrum, RefusesBadSizesAndTimesWithoutData) {
    Pcm pcm = sine_pcm(440, 44100, 1, 44100);
    SpectrumAnalyser analyser;
    audio_chunk_impl chunk;
    for (uint32_t n : {0u, 1u, 1000u, 3u, SpectrumAnalyser::max_fft_size * 2}) EXPECT_FALSE(analyser.analyse(pcm, 0.5, n, chunk)) << n;
    EXPECT_FALSE(analyser.analyse(pcm, 5.0, 1024, chunk));
    EXPECT_FALSE(analyser.analyse(pcm, -1.0, 1024, chunk));
    EXPECT_FALSE(analyser.analyse(pcm, NAN, 1024, chunk));
    EXPECT_EQ(chunk.data(), nullptr);
    EXPECT_TRUE(analyser.analyse(pcm, 0.0, 1024, chunk));  // half the window holds audio
}

class VisualisationTest : public ::testing::Test, protected test::PlayerRig {
protected:
    test::TempFolder dir{"vis"};
    service_ptr_t<VisualisationManager> manager = make_service<VisualisationManager>(playback);

    void add(const std::string& path) {
        library.add_path(path);
        metadb_handle_list all;
        for (const auto& t : library.items())
            if (std::string(t->get_path()) == path) all.add_item(t.get_ptr());
        playlists->playlist_insert_items(p, infinite32, all, bit_array_false());
    }
};

TEST_F(VisualisationTest, StreamAnswersTimeAndSpectrumOfThePlayingWav) {
    test::WavSpec spec;
    spec.channels = 1;
    const uint32_t n = 4096;
    const double frequency = 40.0 * spec.rate / n;
    test::write_file(dir.path() / "tone.wav", test::make_wav(spec, test::sine(frequency, 0.5, spec.rate, 1, spec.rate * 2)));
    add(dir.str("tone.wav"));

    service_ptr_t<visualisation_stream> stream;
    manager->create_stream(stream, 1);
    ASSERT_TRUE(stream);
    EXPECT_EQ(visualisation_stream_flags(*stream), 1u);
    double t = -1;
    audio_chunk_impl chunk;
    EXPECT_FALSE(stream->get_absolute_time(t));
    EXPECT_FALSE(stream->get_spectrum_absolute(chunk, 0.5, n));

    playback.play(p, 0);
    playback.advance(0.75);
    ASSERT_TRUE(stream->get_absolute_time(t));
    EXPECT_DOUBLE_EQ(t, 0.75);
    ASSERT_TRUE(stream->get_spectrum_absolute(chunk, t, n));
    EXPECT_EQ(chunk.channel_config(), uint32_t(channel_front_center));
    EXPECT_NEAR(chunk.data()[40], 0.5, 0.01);

    playback.stop();
    EXPECT_FALSE(stream->get_absolute_time(t));
    EXPECT_FALSE(stream->get_spectrum_absolute(chunk, 0.75, n));
}

TEST_F(VisualisationTest, CatalogueTracksHaveNoSpectrum) {
    test::write_text(dir.path() / "c.tsv", "path\tlength\n/x.wav\t10\n");
    library.add_path(dir.str("c.tsv"));
    metadb_handle_list all;
    all.add_item(library.items()[0].get_ptr());
    playlists->playlist_insert_items(p, infinite32, all, bit_array_false());
    playback.play(p, 0);
    service_ptr_t<visualisation_stream> stream;
    manager->create_stream(stream, 0);
    double t = 0;
    audio_chunk_impl chunk;
    EXPECT_TRUE(stream->get_absolute_time(t));
    EXPECT_FALSE(stream->get_spectrum_absolute(chunk, t, 1024));
}

}  // namespace
}  // namespace orvex::core
