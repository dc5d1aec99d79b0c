/*
 * Serves visualisation streams that answer from the shared Playback. The time is the playback
 * position. The spectrum comes from each stream's own analyser, run over the playing track's
 * decoded audio. Both answers are false while nothing plays.
 */
#include "orvex/core/visualisation.h"

#include "orvex/core/playback.h"
#include "orvex/core/spectrum.h"

namespace orvex::core {

namespace {

class VisualisationStream : public visualisation_stream {
public:
    VisualisationStream(const Playback& playback, uint32_t flags) : playback_(playback), flags_(flags) {}

    bool get_absolute_time(double& time) override {
        if (!playback_.is_playing()) return false;
        time = playback_.position();
        return true;
    }

    bool get_spectrum_absolute(audio_chunk& chunk, double time, uint32_t fft_size) override {
        if (!playback_.is_playing()) return false;
        auto audio = playback_.audio();
        // Also false when the track has no decoded audio, or when the analyser gives no result.
        return audio && analyser_.analyse(*audio, time, fft_size, chunk);
    }

    uint32_t flags() const { return flags_; }

private:
    const Playback& playback_;
    uint32_t flags_;
    SpectrumAnalyser analyser_;
    LiveObject live_;
};

}  // namespace

void VisualisationManager::create_stream(service_ptr_t<visualisation_stream>& out, uint32_t flags) {
    out = make_service<VisualisationStream>(playback_, flags);
}

uint32_t visualisation_stream_flags(visualisation_stream& stream) {
    // A stream made by other code is not one of these; its flags read as 0.
    auto* ours = dynamic_cast<VisualisationStream*>(&stream);
    return ours ? ours->flags() : 0;
}

}  // namespace orvex::core
