#include "quenby/analysis/spectrum_analyzer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quenby/analysis/constants.h"
#include "quenby/analysis/extended_precision.h"

namespace quenby {

int level_to_height(float level, int amplitude_min, float pixels_per_db) {
    // Rounded to whole pixels from the exact product: in double, the difference and its product
    // with the float scale are exact for any level a view shows, while a float product is
    // rounded first and can land on a half that the exact value does not reach.
    const double offset = (double(level) - amplitude_min) * double(pixels_per_db);
    // Out-of-range and not-a-number levels saturate instead of overflowing the conversion.
    constexpr double limit = 1e9;
    if (!(offset > -limit)) return -int(limit);
    if (!(offset < limit)) return int(limit);
#if defined(__SSE2__)
    // Halves to even, as nearbyint in the default rounding mode; MinGW's nearbyint switches
    // the x87 control word twice per call, which a drawing tick with 176 calls notices.
    return _mm_cvtsd_si32(_mm_set_sd(offset));
#else
    return int(std::nearbyint(offset));
#endif
}

SpectrumAnalyzer::SpectrumAnalyzer(const SpectrumSettings& settings) : settings_(settings) {
    for (int n = 0; n < note_count; ++n) notes_[size_t(n)] = NoteRecord{floor_level, floor_level, 0, note_label(n)};
}

void SpectrumAnalyzer::reset_levels() {
    for (NoteRecord& note : notes_) {
        note.level = floor_level;
        note.peak = floor_level;
        note.hold = 0;
    }
}

void SpectrumAnalyzer::clear_hidden_peaks() {
    for (int n = 0; n < note_count - 1; ++n)
        if (n < settings_.note_first || n > settings_.note_last) notes_[size_t(n)].peak = floor_level;
}

bool SpectrumAnalyzer::update(int32_t elapsed_ms, orvex::visualisation_stream& stream) {
    if (elapsed_ms == 0) return false;
    const int log2 = std::clamp<int>(settings_.fft_size_log2, 10, 15);
    const uint32_t fft_size = 1u << log2;
    double time = 0;
    if (!stream.get_absolute_time(time)) return false;
    chunk_.forget_values();
    if (!stream.get_spectrum_absolute(chunk_, time, fft_size)) return false;
    if (!chunk_holds(fft_size / 2)) return false;
    compute_levels(fft_size, elapsed_ms);
    return true;
}

bool SpectrumAnalyzer::chunk_holds(size_t bins) const {
    const uint32_t channels = chunk_.channels();
    // Every configuration bit walked below stands for one stored value of a bin.
    const int configured = std::popcount(chunk_.channel_config() & all_channels);
    return chunk_.data() && channels > 0 && uint32_t(configured) <= channels && chunk_.sample_rate() > 0 &&
           chunk_.data_size() / channels >= bins;
}

float SpectrumAnalyzer::mix_channels(size_t bins) {
    const uint32_t mask = settings_.channel_mask;
    const uint32_t config = chunk_.channel_config();
    // One selection bit per configured channel below a leading 1, the first channel lowest;
    // that 1 ends the walk as a sentinel.
    uint32_t pattern = 1;
    uint32_t selected = 0;
    for (int bit = 17; bit >= 0; --bit) {
        if (config & (1u << bit)) {
            const uint32_t take = (mask >> bit) & 1u;
            pattern = pattern << 1 | take;
            selected += take;
        }
    }
    const size_t channels = chunk_.channels();
    float* data = chunk_.data();
    if (selected < channels) {
        uint32_t offsets[18];
        uint32_t count = 0;
        for (uint32_t p = pattern, offset = 0; p != 1; p >>= 1, ++offset)
            if (p & 1u) offsets[count++] = offset;
        for (size_t i = 0; i < bins; ++i) {
            const float* bin = data + i * channels;
            float sum = 0;
            for (uint32_t k = 0; k < count; ++k) sum += bin[offsets[k]];
            data[i] = sum;
        }
    } else if (channels == 2) {
        // Stereo with both channels, the common case, in a loop the compiler can vectorise.
        for (size_t i = 0; i < bins; ++i) data[i] = data[2 * i] + data[2 * i + 1];
    } else if (selected > 1) {
        for (size_t i = 0; i < bins; ++i) {
            const float* bin = data + i * channels;
            float sum = bin[0];
            for (size_t c = 1; c < channels; ++c) sum += bin[c];
            data[i] = sum;
        }
    }
    return selected ? 1.0f / float(selected) : 1.0f;
}

void SpectrumAnalyzer::plan_bands(const BandKey& key) {
    const size_t bins = key.fft_size / 2;
    const long double bin_limit = static_cast<long double>(bins);
    // ceil(y) limited to 0..bins.
    auto bin_at_or_above = [&](long double y) {
        if (!(y > 0)) return size_t(0);
        if (y >= bin_limit) return bins;
        const size_t t = size_t(y);
        return static_cast<long double>(t) < y ? t + 1 : t;
    };

    // Band edges are carried in extended precision; only the running lower edge is rounded
    // to float, and each band's scan starts where the previous one stopped.
    long double x = note_frequency(settings_, key.first) * key.fft_size / key.sample_rate;
    float edge = float(x * lower_edge_factor);
    size_t j = bin_at_or_above(edge);
    bins_read_ = 0;
    for (int n = key.first; n <= key.last; ++n) {
        const long double high = x * upper_edge_factor;
        Band& band = bands_[size_t(n)];
        band.width = high - edge;
        edge = float(high);
        band.begin = j;
        band.end = std::max(j, bin_at_or_above(high));
        j = band.end;
        const size_t k = bin_at_or_above(x);
        band.centre = k >= 1 && k < bins ? k : 0;
        band.centre_offset = band.centre ? k - x : 0;
        bins_read_ = std::max({bins_read_, band.end, band.centre ? k + 1 : 0});
        x *= semitone_ratio;
    }
    band_key_ = key;
}

namespace {

// The largest of values[begin, end) and 0. Four running maxima break the dependency chain
// of a single one; the maximum of a set does not depend on the order it is taken in.
float band_maximum(const float* value, size_t begin, size_t end) {
    float m0 = 0, m1 = 0, m2 = 0, m3 = 0;
    size_t j = begin;
    for (; j + 4 <= end; j += 4) {
        m0 = std::max(m0, value[j]);
        m1 = std::max(m1, value[j + 1]);
        m2 = std::max(m2, value[j + 2]);
        m3 = std::max(m3, value[j + 3]);
    }
    for (; j < end; ++j) m0 = std::max(m0, value[j]);
    return std::max(std::max(m0, m1), std::max(m2, m3));
}

}  // namespace

void SpectrumAnalyzer::compute_levels(size_t fft_size, int32_t elapsed_ms) {
    const ExtendedPrecision precision;
    const int first = settings_.note_first;
    const int last = std::min<int>(settings_.note_last, note_count - 1);
    const BandKey key{fft_size, chunk_.sample_rate(), first, last, settings_.transpose, settings_.pitch_a4};
    if (!(key == band_key_)) plan_bands(key);

    const float scale = mix_channels(std::min(bins_read_, fft_size / 2));
    const float* value = chunk_.data();
    const bool move_peaks = elapsed_ms > 0;
    const float fall = float(double(settings_.peak_gravity) * elapsed_ms * 1e-6);

    for (int n = first; n <= last; ++n) {
        const Band& plan = bands_[size_t(n)];
        const float band_max = band_maximum(value, plan.begin, plan.end);
        long double centre = 0;
        if (plan.centre) {
            const size_t k = plan.centre;
            centre = value[k] + plan.centre_offset * (static_cast<long double>(value[k - 1]) - value[k]);
        }
        long double band = plan.width > 1 ? band_max + (centre - band_max) / plan.width : centre;
        band *= scale;

        NoteRecord& note = notes_[size_t(n)];
        note.level = band > level_floor ? float(20.0 * std::log10(double(band))) : floor_level;
        if (move_peaks) {
            // Saturates instead of wrapping when a peak never gets caught.
            note.hold = note.hold >= INT32_MIN + elapsed_ms ? note.hold - elapsed_ms : INT32_MIN;
            if (note.hold < 0) note.peak += float(note.hold) * fall;
            if (note.level >= note.peak) {
                note.peak = note.level;
                note.hold = settings_.peak_hold_time;
            }
        }
    }
}

}  // namespace quenby
