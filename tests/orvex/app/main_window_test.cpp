// The main window wakes only while the clock moves: no timer runs while the host is stopped or
// paused, and the status bar still shows each change of state at once (play, pause, a seek
// while paused, stop), with the time of a pause not counted as played.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

#include "host/playlist.h"
#include "orvex/app/main_window.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

double seconds_now() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return double(c.QuadPart) / double(f.QuadPart);
}

// Runs the message loop for `ms` of real time; answers the WM_TIMER messages `window` got.
int timer_messages(HWND window, DWORD ms) {
    int count = 0;
    const double end = seconds_now() + ms / 1000.0;
    for (double now = seconds_now(); now < end; now = seconds_now()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD((end - now) * 1000) + 1, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == window) ++count;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return count;
}

class MainWindowWakeups : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        write_wav(work / "a.wav", 10, {{"IART", "Alpha"}, {"INAM", "One"}});
        host.library().add_path(work / "a.wav");
        metadb_handle_list items;
        items.add_item(host.library().items()[0].get_ptr());
        playlist = host.playlists().create_playlist("P", SIZE_MAX, ~0u);
        host.playlists().playlist_insert_items(playlist, ~0u, items, bit_array_false());
        main = std::make_unique<MainWindow>(host, MainWindow::Events{});
        main->show(SIZE{500, 300});
    }
    void TearDown() override {
        host.playback().stop();
        main.reset();
    }

    TempFolder work;
    core::Host host;
    uint32_t playlist = 0;
    std::unique_ptr<MainWindow> main;
};

TEST_F(MainWindowWakeups, TimersRunOnlyWhileTheClockMoves) {
    core::Playback& playback = host.playback();
    EXPECT_EQ(timer_messages(main->window(), 600), 0) << "stopped";
    EXPECT_EQ(main->status_text(), "Stopped");

    ASSERT_TRUE(playback.play(playlist, 0));
    EXPECT_EQ(main->status_text(), "Playing: Alpha - One  0:00 / 0:10");
    EXPECT_GT(timer_messages(main->window(), 600), 0) << "playing";
    EXPECT_GT(playback.position(), 0.0) << "real time moves the clock";

    playback.pause(true);
    const double paused_at = playback.position();
    EXPECT_EQ(main->status_text(), "Paused: Alpha - One  0:00 / 0:10");
    EXPECT_EQ(timer_messages(main->window(), 600), 0) << "paused";
    EXPECT_EQ(playback.position(), paused_at);

    playback.seek(7.5);
    EXPECT_EQ(main->status_text(), "Paused: Alpha - One  0:07 / 0:10");
    EXPECT_EQ(timer_messages(main->window(), 1000), 0) << "paused after a seek";

    // The second of pause is not played when the clock moves again.
    const double resumed = seconds_now();
    playback.pause(false);
    EXPECT_EQ(main->status_text(), "Playing: Alpha - One  0:07 / 0:10");
    EXPECT_GT(timer_messages(main->window(), 100), 0);
    EXPECT_GT(playback.position(), 7.5);
    EXPECT_LE(playback.position(), 7.5 + (seconds_now() - resumed));

    playback.stop();
    EXPECT_EQ(main->status_text(), "Stopped");
    EXPECT_EQ(timer_messages(main->window(), 600), 0) << "stopped again";
}

TEST_F(MainWindowWakeups, TheStatusFollowsTheSecondsWhilePlaying) {
    ASSERT_TRUE(host.playback().play(playlist, 0));
    host.playback().seek(2.9);
    EXPECT_EQ(main->status_text(), "Playing: Alpha - One  0:02 / 0:10");
    for (int i = 0; i < 200 && host.playback().position() < 3.05; ++i) timer_messages(main->window(), 20);
    const int second = int(host.playback().position());
    EXPECT_GE(second, 3);
    EXPECT_EQ(main->status_text(), "Playing: Alpha - One  0:0" + std::to_string(second) + " / 0:10");
}

}  // namespace
}  // namespace orvex::app::test
