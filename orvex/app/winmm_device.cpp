/*
 * Plays 16-bit PCM through waveOut for core::WaveOutput. A WinmmDevice owns a message-only window
 * that waveOut notifies (CALLBACK_WINDOW); each MM_WOM_DONE runs the done callback from the
 * message loop, where the caller can write again. Four buffers rotate: write fills the first free
 * one (never prepared, or flagged done), prepares it and queues it. close resets the device,
 * unprepares every buffer and closes it, and open calls close first, so reopening is allowed.
 * make_wave_output answers null when the system has no output device.
 */
#include "orvex/app/winmm_device.h"

#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "orvex/app/window_binding.h"

namespace orvex::app {

namespace {

constexpr wchar_t class_name[] = L"OrvexWaveOutput";

class WinmmDevice : public core::WaveDevice {
public:
    WinmmDevice() {
        // window_ may be null here, and open then refuses to start.
        window_ = WindowBinding<WinmmDevice>::create_message_window(class_name, this);
    }
    ~WinmmDevice() override {
        close();
        if (window_) {
            // User data is cleared first so that messages sent while the window is destroyed reach
            // the default handling instead of this object.
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
    }
    WinmmDevice(const WinmmDevice&) = delete;
    WinmmDevice& operator=(const WinmmDevice&) = delete;

    bool open(const core::WaveFormat& format) override {
        close();
        // The window is needed for completion messages; channels must be 1 to 8 and the sample
        // rate nonzero.
        if (!window_ || format.channels == 0 || format.channels > 8 || format.sample_rate == 0) return false;
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = WORD(format.channels);
        f.nSamplesPerSec = format.sample_rate;
        f.wBitsPerSample = 16;
        // Two bytes per sample per channel: stereo gives a block of 4 bytes, and 44100 Hz then
        // gives 176400 bytes per second.
        f.nBlockAlign = WORD(2 * format.channels);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        HWAVEOUT wave = nullptr;
        if (waveOutOpen(&wave, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(window_), 0, CALLBACK_WINDOW) !=
            MMSYSERR_NOERROR)
            return false;
        wave_ = wave;
        // Kept to convert a position reported in bytes into frames.
        frame_bytes_ = f.nBlockAlign;
        return true;
    }

    void close() override {
        if (!wave_) return;
        waveOutReset(wave_);  // every queued buffer comes back marked done
        // Only after the reset can every buffer be unprepared, since none is still queued.
        for (Buffer& b : buffers_) unprepare(b);
        waveOutClose(wave_);
        wave_ = nullptr;
    }

    void set_buffer_done(std::function<void()> done) override { done_ = std::move(done); }

    size_t free_buffers() override {
        if (!wave_) return 0;
        size_t n = 0;
        // A fresh device reports all four buffers free; each queued, unfinished buffer lowers the
        // count by one.
        for (const Buffer& b : buffers_) n += is_free(b);
        return n;
    }

    bool write(const std::vector<uint8_t>& bytes) override {
        if (!wave_ || bytes.empty()) return false;
        for (Buffer& b : buffers_) {
            if (!is_free(b)) continue;
            // A done buffer is unprepared before reuse; the bytes are copied because waveOut reads
            // them asynchronously until it marks the buffer done.
            unprepare(b);
            b.data.assign(bytes.begin(), bytes.end());
            b.header = WAVEHDR{};
            b.header.lpData = reinterpret_cast<LPSTR>(b.data.data());
            b.header.dwBufferLength = DWORD(b.data.size());
            if (waveOutPrepareHeader(wave_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
            b.prepared = true;
            // A buffer that fails to queue is unprepared again, so it counts as free for the next
            // write.
            if (waveOutWrite(wave_, &b.header, sizeof b.header) != MMSYSERR_NOERROR) {
                unprepare(b);
                return false;
            }
            return true;
        }
        // All four buffers are still queued, so the bytes are not taken.
        return false;
    }

    void pause(bool paused) override {
        if (wave_) paused ? waveOutPause(wave_) : waveOutRestart(wave_);
    }

    void reset() override {
        if (wave_) waveOutReset(wave_);
    }

    uint64_t position() override {
        if (!wave_) return 0;
        MMTIME t{};
        t.wType = TIME_SAMPLES;
        if (waveOutGetPosition(wave_, &t, sizeof t) != MMSYSERR_NOERROR) return 0;
        // waveOut may answer in another format than asked for; 8000 bytes at a frame size of 4
        // give 2000 frames.
        if (t.wType == TIME_SAMPLES) return t.u.sample;
        if (t.wType == TIME_BYTES) return frame_bytes_ ? t.u.cb / frame_bytes_ : 0;
        return 0;
    }

private:
    friend struct WindowBinding<WinmmDevice>;
    struct Buffer {
        WAVEHDR header{};
        std::vector<uint8_t> data;
        bool prepared = false;
    };
    static constexpr size_t buffer_count = 4;

    bool ready() const { return true; }
    void report_error(const std::string& text) { std::fprintf(stderr, "wave output: %s\n", text.c_str()); }
    // A buffer is free when it was never prepared or waveOut has flagged it done.
    static bool is_free(const Buffer& b) { return !b.prepared || (b.header.dwFlags & WHDR_DONE); }
    void unprepare(Buffer& b) {
        if (b.prepared && wave_) waveOutUnprepareHeader(wave_, &b.header, sizeof b.header);
        b.prepared = false;
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == MM_WOM_DONE) {
            // Runs from the message loop: never inside a waveOut call, so refilling is safe.
            if (done_) done_();
            return 0;
        }
        return DefWindowProcW(window_, message, wparam, lparam);
    }

    HWND window_ = nullptr;
    HWAVEOUT wave_ = nullptr;
    DWORD frame_bytes_ = 0;
    std::array<Buffer, buffer_count> buffers_;
    std::function<void()> done_;
};

}  // namespace

std::unique_ptr<core::WaveDevice> make_winmm_device() {
    // With no output device there is nothing to open, so callers get null instead of a device.
    if (waveOutGetNumDevs() == 0) return nullptr;
    return std::make_unique<WinmmDevice>();
}

std::unique_ptr<core::WaveOutput> make_wave_output(core::Playback& playback) {
    std::unique_ptr<core::WaveDevice> device = make_winmm_device();
    if (!device) return nullptr;
    return std::make_unique<core::WaveOutput>(playback, std::move(device));
}

}  // namespace orvex::app
