#pragma once
// Visualisation data of the playing audio.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "host/service.h"

namespace orvex {

// Speaker bits of a channel configuration, in the Windows speaker-mask order.
enum : uint32_t {
    channel_front_left = 1 << 0,
    channel_front_right = 1 << 1,
    channel_front_center = 1 << 2,
    channel_lfe = 1 << 3,
    channel_back_left = 1 << 4,
    channel_back_right = 1 << 5,
};

// The caller's buffer that the host fills. Layout of a spectrum: for FFT size N, N/2 bins
// per channel, interleaved by channel (bin 0 of every channel, then bin 1, ...); within a bin
// the channels follow their configuration bits in ascending order.
class audio_chunk {
public:
    // Grows the buffer to at least `count` floats (never shrinks) and answers it.
    virtual float* set_data_size(size_t count) = 0;
    virtual void set_format(uint32_t sample_rate, uint32_t channels, uint32_t channel_config,
                            size_t sample_count) = 0;

protected:
    ~audio_chunk() = default;
};

// A component-side chunk: a float array plus sample rate, channel count, channel
// configuration, sample count and allocated size.
class audio_chunk_impl final : public audio_chunk {
public:
    audio_chunk_impl() = default;
    audio_chunk_impl(const audio_chunk_impl&) = delete;
    audio_chunk_impl& operator=(const audio_chunk_impl&) = delete;
    ~audio_chunk_impl() { std::free(data_); }

    float* set_data_size(size_t count) override {
        if (count > allocated_) {
            void* p = std::realloc(data_, count * sizeof(float));
            if (!p) throw std::bad_alloc();
            data_ = static_cast<float*>(p);
            allocated_ = count;
        }
        data_size_ = count;
        return data_;
    }
    void set_format(uint32_t rate, uint32_t channels, uint32_t config, size_t samples) override {
        sample_rate_ = rate;
        channels_ = channels;
        channel_config_ = config;
        sample_count_ = samples;
    }
    // Frees the buffer and clears the five fields.
    void reset() {
        std::free(data_);
        data_ = nullptr;
        allocated_ = 0;
        forget_values();
    }
    // Forgets what the host delivered last, keeping the buffer for the next fill.
    void forget_values() {
        data_size_ = 0;
        sample_rate_ = channels_ = channel_config_ = 0;
        sample_count_ = 0;
    }

    float* data() { return data_; }
    const float* data() const { return data_; }
    size_t allocated() const { return allocated_; }
    // Values the host delivered in its last fill (the buffer may hold more from earlier ones).
    size_t data_size() const { return data_size_; }
    uint32_t sample_rate() const { return sample_rate_; }
    uint32_t channels() const { return channels_; }
    uint32_t channel_config() const { return channel_config_; }
    size_t sample_count() const { return sample_count_; }

private:
    float* data_ = nullptr;
    size_t allocated_ = 0;
    size_t data_size_ = 0;
    uint32_t sample_rate_ = 0, channels_ = 0, channel_config_ = 0;
    size_t sample_count_ = 0;
};

class visualisation_stream : public service_base {
    ORVEX_SERVICE_CLASS(visualisation_stream, "{5D8F1A3C-7B2E-4C69-A0D4-E6F8B2C4A157}")
public:
    // Current playback time in seconds; false when nothing plays.
    virtual bool get_absolute_time(double& time) = 0;
    // Fills `chunk` with the spectrum at `time` for FFT size `fft_size` (a power of two);
    // false when nothing plays or there is no data at that time.
    virtual bool get_spectrum_absolute(audio_chunk& chunk, double time, uint32_t fft_size) = 0;
};

class visualisation_manager : public service_base {
    ORVEX_SERVICE_CLASS(visualisation_manager, "{98B00B13-8C0E-49FF-B17C-5E537D3AE4B7}")
public:
    virtual void create_stream(service_ptr_t<visualisation_stream>& out, uint32_t flags) = 0;
};

}  // namespace orvex
