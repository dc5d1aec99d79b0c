#pragma once
// Levels and peaks of one spectrum view: turns the host's spectrum into one dB level per
// shown note and moves the peak marks. The view calls update from its timer, then draws.
#include <array>
#include <cstdint>

#include "host/visualisation.h"
#include "quenby/analysis/notes.h"
#include "quenby/settings/spectrum_settings.h"

namespace quenby {

// Height in pixels of `level` above the bars bottom, exact halves to the even neighbour.
int level_to_height(float level, int amplitude_min, float pixels_per_db);

class SpectrumAnalyzer {
public:
    using Notes = std::array<NoteRecord, note_count>;

    // The settings belong to the view and are read afresh on every call.
    explicit SpectrumAnalyzer(const SpectrumSettings& settings);
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    // Level and peak phases of a tick. elapsed_ms > 0: levels and peaks; -1: levels only;
    // 0: nothing (a redraw). Answers whether a spectrum arrived and levels were computed.
    bool update(int32_t elapsed_ms, orvex::visualisation_stream& stream);

    // Every level and peak to -100 dB, every hold to 0.
    void reset_levels();
    // Clears the peaks of notes outside the shown range, so old marks never reappear.
    void clear_hidden_peaks();
    // Frees the spectrum buffer (the timer stopped).
    void release_chunk() { chunk_.reset(); }

    int level_to_height(float level, float pixels_per_db) const {
        return quenby::level_to_height(level, settings_.amplitude_min, pixels_per_db);
    }

    const Notes& notes() const { return notes_; }
    Notes& notes() { return notes_; }
    const orvex::audio_chunk_impl& chunk() const { return chunk_; }

private:
    // The filled chunk is usable: enough values delivered by this fill for its channels, a
    // sample rate. Values left in the buffer from an earlier fill do not count.
    bool chunk_holds(size_t bins) const;
    // Averages the selected channels into the first `bins` values; answers the scale 1/S.
    float mix_channels(size_t bins);
    void compute_levels(size_t fft_size, int32_t elapsed_ms);

    // Where each shown note reads the spectrum. It depends only on the note range, tuning,
    // FFT size and sample rate, so it is worked out again only when one of them changes.
    struct Band {
        size_t begin, end;  // bins scanned for the band maximum
        size_t centre;      // bin at or above the centre; 0 when there is no interpolation
        long double centre_offset;  // centre bin minus the exact centre
        long double width;          // band width in bins
    };
    struct BandKey {
        size_t fft_size;
        uint32_t sample_rate;
        int first, last, transpose, pitch_a4;
        bool operator==(const BandKey&) const = default;
    };
    void plan_bands(const BandKey& key);

    const SpectrumSettings& settings_;
    Notes notes_;
    orvex::audio_chunk_impl chunk_;
    std::array<Band, note_count> bands_{};
    BandKey band_key_{};  // fft_size 0 until the first plan, so no real key matches it
    size_t bins_read_ = 0;  // bins the bands read: the only ones worth mixing
};

}  // namespace quenby
