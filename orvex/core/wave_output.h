#pragma once
// Sound for the player: the playing track's audio, read from its stream block by block as
// the device asks, goes to a wave device in 16-bit blocks, and the frames the device has played drive the player's clock, so that what is
// heard and what the clock says stay together. Pause, seek, the next track and stop are read
// from the player at each tick and passed on to the device (pause, reset and refill, close).
// Tracks without audio, or a device that cannot open their format, leave the clock to the
// caller (tick answers false), which then moves it in real time, silently.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orvex/core/wav_stream.h"

namespace orvex::core {

class Playback;

// 16-bit signed little-endian PCM, channels interleaved.
struct WaveFormat {
    uint32_t sample_rate = 0;
    uint32_t channels = 0;
    bool operator==(const WaveFormat&) const = default;
};

// What the output needs of a device: a few buffers that are queued and played in order.
class WaveDevice {
public:
    virtual ~WaveDevice() = default;
    // Opens for this format (closing what was open); false when the device cannot play it.
    virtual bool open(const WaveFormat& format) = 0;
    virtual void close() = 0;
    // Called (from the thread that owns the output) whenever a queued buffer has played.
    virtual void set_buffer_done(std::function<void()> done) = 0;
    // Buffers that a write can fill now.
    virtual size_t free_buffers() = 0;
    // Queues one buffer of whole frames; false when the device refused it.
    virtual bool write(const std::vector<uint8_t>& bytes) = 0;
    virtual void pause(bool paused) = 0;
    // Drops every queued buffer at once and starts counting the position from 0 again.
    virtual void reset() = 0;
    // Frames played since open or the last reset.
    virtual uint64_t position() = 0;
};

class WaveOutput {
public:
    // One buffer holds this much sound; with the device's few buffers, the latency.
    static constexpr double buffer_seconds = 0.05;

    WaveOutput(Playback& playback, std::unique_ptr<WaveDevice> device);
    ~WaveOutput();
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    // Follows the player and moves its clock to what the device has played. False when the
    // device does not drive the clock now (nothing plays, no audio, no device for it, or the
    // track's sound has all been played).
    bool tick();
    // Queues the track's audio into every free buffer of the device.
    void refill();

private:
    class Listener;
    bool start(const std::shared_ptr<WavStream>& audio, double at);
    void halt();

    Playback& playback_;
    std::unique_ptr<WaveDevice> device_;
    std::shared_ptr<WavStream> audio_;  // what the device plays
    WaveFormat format_;
    bool open_ = false;
    bool paused_ = false;
    uint64_t first_frame_ = 0;  // the track's frame at device position 0
    uint64_t next_frame_ = 0;   // the next frame to queue
    bool restart_ = false;      // a seek or a new track: queue again from the player's position
    std::unique_ptr<Listener> listener_;
};

// 16-bit little-endian samples of frames [first, first + count) of `audio`, cut at its end.
std::vector<uint8_t> pcm16_block(WavStream& audio, uint64_t first, uint64_t count);

}  // namespace orvex::core
