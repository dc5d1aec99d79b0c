#pragma once
// The visualisation service: streams that answer the playback time and the spectrum of the
// playing track (orvex/core/spectrum.h). A stream keeps the option value it was created with.
// Tracks without decoded audio (catalogue tracks) have no spectrum.
#include <cstdint>

#include "host/visualisation.h"
#include "orvex/core/live_object.h"

namespace orvex::core {

class Playback;

class VisualisationManager : public visualisation_manager {
public:
    explicit VisualisationManager(const Playback& playback) : playback_(playback) {}
    void create_stream(service_ptr_t<visualisation_stream>& out, uint32_t flags) override;

private:
    const Playback& playback_;
    LiveObject live_;
};

// The option value a stream of this host was created with.
uint32_t visualisation_stream_flags(visualisation_stream& stream);

}  // namespace orvex::core
