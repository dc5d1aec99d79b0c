// The GUI clock in real time: silent without a wave device (as on this machine), and held by
// the sound played when an output has it.
#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include "host/playlist.h"
#include "orvex/app/real_clock.h"
#include "orvex/app/winmm_device.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/wave_output.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

double seconds_now() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return double(c.QuadPart) / double(f.QuadPart);
}

// A device that takes every buffer and never plays any of them.
class StuckDevice : public core::WaveDevice {
public:
    bool open(const core::WaveFormat&) override { return accept; }
    void close() override {}
    void set_buffer_done(std::function<void()>) override {}
    size_t free_buffers() override { return written < 4 ? 4 - written : 0; }
    bool write(const std::vector<uint8_t>&) override { return ++written, true; }
    void pause(bool) override {}
    void reset() override { written = 0; }
    uint64_t position() override { return 0; }
    bool accept = true;
    size_t written = 0;
};

class RealClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_wav(work / "a.wav", 10, {});
        host.library().add_path(work / "a.wav");
        metadb_handle_list items;
        items.add_item(host.library().items()[0].get_ptr());
        core::PlaylistManager& pm = host.playlists();
        playlist = pm.create_playlist("P", SIZE_MAX, ~0u);
        pm.playlist_insert_items(playlist, ~0u, items, bit_array_false());
    }
    // Ticks for about `seconds` of real time; answers the time that passed.
    double run(RealClock& clock, double seconds) {
        const double start = seconds_now();
        clock.tick();  // the time before the run is not the run's
        const double from = host.playback().position();
        while (seconds_now() - start < seconds) {
            Sleep(RealClock::tick_ms);
            clock.tick();
        }
        moved = host.playback().position() - from;
        return seconds_now() - start;
    }

    TempFolder work;
    core::Host host;
    uint32_t playlist = 0;
    double moved = 0;
};

TEST_F(RealClockTest, WithoutAWaveDeviceTheClockRunsInRealTimeSilently) {
    // The factories answer a device exactly when the system has one (none under the test runs'
    // Wine, whose sound driver is off); the clock without one is driven here either way.
    const bool has_device = waveOutGetNumDevs() > 0;
    EXPECT_EQ(make_winmm_device() != nullptr, has_device);
    EXPECT_EQ(make_wave_output(host.playback()) != nullptr, has_device);
    RealClock clock(host.playback(), nullptr);
    EXPECT_FALSE(clock.has_output());
    ASSERT_TRUE(host.playback().play(playlist, 0));
    const double elapsed = run(clock, 0.3);
    EXPECT_GT(moved, 0.25);
    EXPECT_LE(moved, elapsed + 1e-6);
    host.playback().pause(true);
    run(clock, 0.05);
    EXPECT_EQ(moved, 0.0);
}

// A start or a seek that took long (a slow disk, a busy window) happens between two ticks:
// the time before it is not the track's.
TEST_F(RealClockTest, TheClockStartsWhenTheTrackOrTheSeekHasLanded) {
    RealClock clock(host.playback(), nullptr);
    clock.tick();
    Sleep(300);
    ASSERT_TRUE(host.playback().play(playlist, 0));
    clock.tick();
    EXPECT_LT(host.playback().position(), 0.1);
    Sleep(300);
    host.playback().seek(5.0);
    clock.tick();
    EXPECT_GE(host.playback().position(), 5.0);
    EXPECT_LT(host.playback().position(), 5.1);
    run(clock, 0.2);
    EXPECT_GT(moved, 0.15);  // and runs on from there
}

TEST_F(RealClockTest, AnOutputWithSoundHoldsTheClockAndOneWithoutLeavesItToRealTime) {
    auto stuck = std::make_unique<StuckDevice>();
    StuckDevice* device = stuck.get();
    RealClock clock(host.playback(), std::make_unique<core::WaveOutput>(host.playback(), std::move(stuck)));
    ASSERT_TRUE(host.playback().play(playlist, 0));
    run(clock, 0.1);
    EXPECT_EQ(moved, 0.0);  // nothing was heard, however long it took
    EXPECT_EQ(device->written, 4u);

    host.playback().stop();
    EXPECT_EQ(device->written, 0u);  // stop dropped what was queued

    // A device that cannot play the track: the clock runs silently.
    auto refusing = std::make_unique<StuckDevice>();
    refusing->accept = false;
    RealClock silent(host.playback(), std::make_unique<core::WaveOutput>(host.playback(), std::move(refusing)));
    ASSERT_TRUE(host.playback().play(playlist, 0));
    run(silent, 0.1);
    EXPECT_GT(moved, 0.05);
}

}  // namespace
}  // namespace orvex::app::test
