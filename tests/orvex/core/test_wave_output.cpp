// The wave output against a fake device: the bytes it queues and their order across buffers,
// pause, seek, the next track, stop, a device that refuses a format, and the clock following
// what the device has played.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <string_view>

#include "core_fixture.h"
#include "orvex/core/wave_output.h"
#include "wav_fixture.h"

namespace orvex::core {
namespace {

// A device with four buffers that plays only when the test says so.
class FakeDevice : public WaveDevice {
public:
    static constexpr size_t buffers = 4;

    bool open(const WaveFormat& f) override {
        ++opens;
        if (!accept) return false;
        format = f;
        return true;
    }
    void close() override {
        format.reset();
        queue.clear();
    }
    void set_buffer_done(std::function<void()> d) override { done = std::move(d); }
    size_t free_buffers() override { return format ? buffers - queue.size() : 0; }
    bool write(const std::vector<uint8_t>& bytes) override {
        EXPECT_TRUE(format) << "written while closed";
        EXPECT_LT(queue.size(), buffers) << "written with no free buffer";
        EXPECT_EQ(bytes.size() % (2 * format->channels), 0u) << "a buffer of part frames";
        queue.push_back(bytes);
        written.insert(written.end(), bytes.begin(), bytes.end());
        return true;
    }
    void pause(bool p) override { paused = p; }
    void reset() override {
        queue.clear();
        written.clear();
        played = 0;
        ++resets;
    }
    uint64_t position() override { return played; }

    // Plays up to n queued buffers (none while paused), reporting each as done.
    void play(size_t n) {
        for (size_t i = 0; i < n && !paused && !queue.empty(); ++i) {
            played += queue.front().size() / (2 * format->channels);
            queue.pop_front();
            if (done) done();
        }
    }

    bool accept = true;
    std::optional<WaveFormat> format;
    std::deque<std::vector<uint8_t>> queue;
    std::vector<uint8_t> written;  // since the last reset, in order
    uint64_t played = 0;
    bool paused = false;
    int resets = 0;
    int opens = 0;
    std::function<void()> done;
};

// 16-bit samples that differ from frame to frame, so that a wrong order or offset shows.
std::vector<int16_t> ramp(size_t count, int seed) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = int16_t(int((i * 37 + size_t(seed)) % 50000) - 25000);
    return out;
}

std::vector<uint8_t> bytes_of(const std::vector<int16_t>& samples, size_t first, size_t count) {
    std::vector<uint8_t> out;
    for (size_t i = first; i < first + count; ++i) {
        out.push_back(uint8_t(uint16_t(samples[i]) & 0xFF));
        out.push_back(uint8_t(uint16_t(samples[i]) >> 8));
    }
    return out;
}

class WaveOutputTest : public ::testing::Test, protected test::PlayerRig {
protected:
    test::TempFolder dir{"wave"};
    FakeDevice* device = nullptr;
    std::unique_ptr<WaveOutput> output;

    void SetUp() override {
        auto fake = std::make_unique<FakeDevice>();
        device = fake.get();
        output = std::make_unique<WaveOutput>(playback, std::move(fake));
    }

    // A 16-bit WAV of `frames` frames at 8000 Hz; its samples are returned.
    std::vector<int16_t> add_wav(const std::string& name, uint16_t channels, size_t frames, int seed) {
        std::vector<int16_t> samples = ramp(frames * channels, seed);
        std::vector<float> floats;
        for (int16_t s : samples) floats.push_back(float(s) / 32768.0f);
        test::WavSpec spec;
        spec.channels = channels;
        spec.rate = 8000;
        test::write_file(dir.path() / name, test::make_wav(spec, floats));
        library.add_path(dir.str(name));
        metadb_handle_list all;
        for (const auto& t : library.items())
            if (std::string(t->get_path()) == dir.str(name)) all.add_item(t.get_ptr());
        playlists->playlist_insert_items(p, infinite32, all, bit_array_false());
        return samples;
    }
};

constexpr size_t block = 400;  // frames per buffer: 50 ms at 8000 Hz

TEST_F(WaveOutputTest, QueuesThePcmInOrderAndTheClockFollowsWhatWasPlayed) {
    const std::vector<int16_t> samples = add_wav("a.wav", 2, 8000, 1);
    ASSERT_TRUE(playback.play(p, 0));
    EXPECT_TRUE(output->tick());
    ASSERT_TRUE(device->format);
    EXPECT_EQ(*device->format, (WaveFormat{8000, 2}));
    ASSERT_EQ(device->queue.size(), FakeDevice::buffers);
    EXPECT_EQ(device->queue[0].size(), block * 2 * 2);
    EXPECT_EQ(device->written, bytes_of(samples, 0, 4 * block * 2));
    EXPECT_EQ(playback.position(), 0.0);  // nothing heard yet

    // Each buffer played is replaced at once by the next part of the track.
    device->play(3);
    EXPECT_EQ(device->queue.size(), FakeDevice::buffers);
    EXPECT_EQ(device->written, bytes_of(samples, 0, 7 * block * 2));
    EXPECT_TRUE(output->tick());
    EXPECT_DOUBLE_EQ(playback.position(), 3 * block / 8000.0);

    // A device that reports part of a buffer moves the clock by that part.
    device->played += 100;
    EXPECT_TRUE(output->tick());
    EXPECT_DOUBLE_EQ(playback.position(), (3 * block + 100) / 8000.0);
}

TEST_F(WaveOutputTest, PauseHoldsTheDeviceAndTheClock) {
    add_wav("a.wav", 1, 8000, 2);
    ASSERT_TRUE(playback.play(p, 0));
    output->tick();
    device->play(1);
    output->tick();
    playback.pause(true);
    EXPECT_TRUE(device->paused);
    device->play(2);  // a paused device plays nothing
    EXPECT_TRUE(output->tick());
    EXPECT_DOUBLE_EQ(playback.position(), block / 8000.0);
    playback.pause(false);
    EXPECT_FALSE(device->paused);
    device->play(2);
    output->tick();
    EXPECT_DOUBLE_EQ(playback.position(), 3 * block / 8000.0);
    EXPECT_EQ(device->resets, 0);
}

TEST_F(WaveOutputTest, SeekDropsWhatWasQueuedAndGoesOnFromTheNewPosition) {
    const std::vector<int16_t> samples = add_wav("a.wav", 1, 8000, 3);
    ASSERT_TRUE(playback.play(p, 0));
    output->tick();
    device->play(2);
    output->tick();
    playback.seek(0.5);
    EXPECT_TRUE(output->tick());
    EXPECT_EQ(device->resets, 1);
    EXPECT_EQ(device->written, bytes_of(samples, 4000, 4 * block));
    EXPECT_DOUBLE_EQ(playback.position(), 0.5);
    device->play(1);
    output->tick();
    EXPECT_DOUBLE_EQ(playback.position(), 0.5 + block / 8000.0);

    // Back to the start: the same track's first frames again.
    playback.seek(0);
    output->tick();
    EXPECT_EQ(device->written, bytes_of(samples, 0, 4 * block));
}

TEST_F(WaveOutputTest, TheNextTrackFollowsInItsOwnFormatAndStopClosesTheDevice) {
    const std::vector<int16_t> first = add_wav("a.wav", 1, 1000, 4);  // 2.5 buffers
    const std::vector<int16_t> second = add_wav("b.wav", 2, 8000, 5);
    ASSERT_TRUE(playback.play(p, 0));
    output->tick();
    // The short last buffer holds just the track's end.
    ASSERT_EQ(device->queue.size(), 3u);
    EXPECT_EQ(device->queue[2].size(), 200u * 2);
    EXPECT_EQ(device->written, bytes_of(first, 0, 1000));
    device->play(3);
    EXPECT_TRUE(output->tick());  // the clock reaches the end: the next track starts
    uint32_t playlist = 0, item = 0;
    ASSERT_TRUE(playlists->get_playing_item_location(playlist, item));
    EXPECT_EQ(item, 1u);
    output->tick();
    ASSERT_TRUE(device->format);
    EXPECT_EQ(*device->format, (WaveFormat{8000, 2}));
    EXPECT_EQ(device->written, bytes_of(second, 0, 4 * block * 2));
    EXPECT_EQ(playback.position(), 0.0);

    playback.stop();
    EXPECT_FALSE(device->format);  // closed at once
    EXPECT_FALSE(output->tick());
    EXPECT_FALSE(device->format);
}

TEST_F(WaveOutputTest, ARefusedFormatOrATrackWithoutSoundLeavesTheClockToTheCaller) {
    add_wav("a.wav", 1, 8000, 6);
    test::write_text(dir.path() / "c.tsv", "path\tlength\n/x.wav\t10\n");
    library.add_path(dir.str("c.tsv"));
    // The listing follows identity (addresses), not the order of adding: found by its path.
    metadb_handle* listed = nullptr;
    for (const auto& t : library.items())
        if (std::string_view(t->get_path()) == "/x.wav") listed = t.get_ptr();
    ASSERT_TRUE(listed);
    metadb_handle_list catalogue;
    catalogue.add_item(listed);
    playlists->playlist_insert_items(p, infinite32, catalogue, bit_array_false());

    device->accept = false;
    ASSERT_TRUE(playback.play(p, 0));
    EXPECT_FALSE(output->tick());
    EXPECT_FALSE(output->tick());
    EXPECT_EQ(device->opens, 1);  // not asked again at every tick
    EXPECT_TRUE(device->written.empty());

    device->accept = true;
    ASSERT_TRUE(playback.play(p, 1));
    EXPECT_FALSE(output->tick());
    EXPECT_FALSE(device->format);
    EXPECT_TRUE(device->written.empty());
}

TEST(Pcm16Block, ClampsAndSilencesWhatIsNoSample) {
    test::WavSpec spec;
    spec.format = 3;
    spec.bits = 32;
    spec.channels = 1;
    spec.rate = 8000;
    const std::vector<uint8_t> bytes = test::make_wav(spec, {1.5f, -2.0f, 1.0f, -1.0f, NAN, 0.25f});
    auto source = std::make_unique<MemoryByteSource>(bytes.data(), bytes.size());
    const WavInfo info = read_wav_info(*source);
    WavStream audio(std::move(source), info, nullptr);
    const std::vector<uint8_t> got = pcm16_block(audio, 0, 6);
    const std::vector<int16_t> want{32767, -32768, 32767, -32768, 0, 8192};
    EXPECT_EQ(got, bytes_of(want, 0, want.size()));
    EXPECT_EQ(pcm16_block(audio, 4, 10), bytes_of(want, 4, 2));  // cut at the end of the track
    EXPECT_TRUE(pcm16_block(audio, 6, 10).empty());
}

}  // namespace
}  // namespace orvex::core
