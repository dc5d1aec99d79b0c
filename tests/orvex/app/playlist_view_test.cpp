// The playlist view's playing row: its state image and bold font follow the playing item when
// playback starts, moves to the next track, stops, and when the playlist changes around it.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/playlist.h"
#include "host/ui_element.h"
#include "orvex/app/playlist_view.h"
#include "orvex/app/win_text.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/service_list.h"
#include "tests/gui/screenshot.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

class Callback final : public ui_element_instance_callback {
public:
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    bool request_activation(ui_element_instance*) override { return false; }
    bool is_edit_mode_enabled() override { return false; }
    HFONT query_font(const guid&) override { return nullptr; }
};

// Runs the message loop for `ms` of real time; answers the WM_TIMER messages `window` got.
int timer_messages(HWND window, DWORD ms) {
    int count = 0;
    const DWORD end = GetTickCount() + ms;
    for (DWORD now = GetTickCount(); int(end - now) > 0; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == window) ++count;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return count;
}

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

class PlayingRow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) {
            write_wav(work / (std::string(name) + ".wav"), 2, {{"INAM", std::string("Track ") + name}});
            host.library().add_path(work / (std::string(name) + ".wav"));
        }
        metadb_handle_list items;
        for (const auto& item : host.library().items()) items.add_item(item.get_ptr());
        playlist = pm().create_playlist("Main", SIZE_MAX, ~0u);
        pm().playlist_insert_items(playlist, ~0u, items, bit_array_false());
        other = pm().create_playlist("Other", SIZE_MAX, ~0u);
        pm().playlist_insert_items(other, ~0u, items, bit_array_false());
        pm().set_active_playlist(playlist);

        register_playlist_view(host);
        for (auto& element : core::services_of<ui_element>(host.registry()))
            if (element->get_guid() == playlist_view_guid) view_element = element;
        ASSERT_TRUE(view_element);
        frame = CreateWindowExW(0, WC_STATICW, L"Playlist view test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                720, 360, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(frame);
        instance = view_element->instantiate(frame, view_element->get_default_configuration().get_ptr(), &callback);
        ASSERT_TRUE(instance);
        RECT client;
        GetClientRect(frame, &client);
        SetWindowPos(instance->get_wnd(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
        ShowWindow(frame, SW_SHOWNOACTIVATE);
        list = FindWindowExW(instance->get_wnd(), nullptr, WC_LISTVIEWW, nullptr);
        ASSERT_TRUE(list);
        seek = FindWindowExW(instance->get_wnd(), nullptr, TRACKBAR_CLASSW, nullptr);
        ASSERT_TRUE(seek);
        pump();
    }
    void TearDown() override {
        host.playback().stop();
        instance.release();
        if (frame) DestroyWindow(frame);
        pump();
    }

    core::PlaylistManager& pm() { return host.playlists(); }

    // Rows whose state image is the playing mark, as the list view answers them.
    std::vector<int> marked_rows() {
        std::vector<int> rows;
        const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            const UINT state = UINT(SendMessageW(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK));
            if ((state & LVIS_STATEIMAGEMASK) >> 12 == 1) rows.push_back(i);
            EXPECT_LE((state & LVIS_STATEIMAGEMASK) >> 12, 1u) << "row " << i;
        }
        return rows;
    }

    // Rows that the view draws in a bold font, asked as the list view asks while painting.
    std::vector<int> bold_rows() {
        std::vector<int> rows;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ original = GetCurrentObject(dc, OBJ_FONT);
        const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            SelectObject(dc, original);
            NMLVCUSTOMDRAW draw{};
            draw.nmcd.hdr.hwndFrom = list;
            draw.nmcd.hdr.idFrom = UINT_PTR(GetDlgCtrlID(list));
            draw.nmcd.hdr.code = NM_CUSTOMDRAW;
            draw.nmcd.hdc = dc;
            draw.nmcd.dwDrawStage = CDDS_PREPAINT;
            const LRESULT first =
                SendMessageW(instance->get_wnd(), WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
            EXPECT_TRUE(first & CDRF_NOTIFYITEMDRAW);
            draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            draw.nmcd.dwItemSpec = DWORD_PTR(i);
            const LRESULT answer =
                SendMessageW(instance->get_wnd(), WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
            LOGFONTW font{};
            GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
            if (answer & CDRF_NEWFONT) {
                EXPECT_GE(font.lfWeight, FW_BOLD) << "row " << i;
                rows.push_back(i);
            } else {
                EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), original) << "row " << i;
            }
        }
        SelectObject(dc, original);
        DeleteDC(dc);
        return rows;
    }

    // Whether the view asked for its rows to be drawn again since the last check.
    bool repaint_asked() {
        const bool asked = GetUpdateRect(list, nullptr, FALSE) != FALSE;
        ValidateRect(list, nullptr);
        return asked;
    }

    TempFolder work;
    core::Host host;
    uint32_t playlist = 0, other = 0;
    Callback callback;
    service_ptr_t<ui_element> view_element;
    service_ptr_t<ui_element_instance> instance;
    HWND frame = nullptr, list = nullptr, seek = nullptr;
};

using Rows = std::vector<int>;

TEST_F(PlayingRow, FollowsThePlayingItem) {
    EXPECT_EQ(marked_rows(), Rows{});
    EXPECT_EQ(bold_rows(), Rows{});
    repaint_asked();

    ASSERT_TRUE(host.playback().play(playlist, 1));
    EXPECT_TRUE(repaint_asked());
    EXPECT_EQ(marked_rows(), Rows{1});
    EXPECT_EQ(bold_rows(), Rows{1});

    // The end of the track: the next one plays and the mark moves with it.
    host.playback().advance(2.5);
    EXPECT_TRUE(repaint_asked());
    EXPECT_EQ(marked_rows(), Rows{2});
    EXPECT_EQ(bold_rows(), Rows{2});

    // An item removed above it: the same track is now one row up.
    bit_array_bittable first(pm().playlist_get_item_count(playlist));
    first.set(0, true);
    pm().playlist_remove_items(playlist, first);
    EXPECT_TRUE(repaint_asked());
    EXPECT_EQ(marked_rows(), Rows{1});

    // Another playlist shown: its rows are not the playing ones, even at the same index.
    pm().set_active_playlist(other);
    EXPECT_EQ(marked_rows(), Rows{});
    EXPECT_EQ(bold_rows(), Rows{});
    pm().set_active_playlist(playlist);
    EXPECT_EQ(marked_rows(), Rows{1});

    const char* dir = std::getenv("ORVEX_SCREENSHOT_DIR");
    const std::string path = (dir ? std::string(dir) : work.path()) + "\\playlist_playing_row.png";
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(orvex::test_gui::save_png(instance->get_wnd(), widen(path)));

    repaint_asked();
    host.playback().stop();
    EXPECT_TRUE(repaint_asked());
    EXPECT_EQ(marked_rows(), Rows{});
    EXPECT_EQ(bold_rows(), Rows{});
}

// The seek bar's timer runs only while the position moves; what it showed follows each change
// of state at once: a start, a seek while paused, the next track, stop.
TEST_F(PlayingRow, TheSeekBarWakesOnlyWhilePlaying) {
    core::Playback& playback = host.playback();
    HWND view = instance->get_wnd();
    auto position = [&] { return int(SendMessageW(seek, TBM_GETPOS, 0, 0)); };
    EXPECT_EQ(timer_messages(view, 700), 0) << "stopped";
    EXPECT_FALSE(IsWindowEnabled(seek));

    ASSERT_TRUE(playback.play(playlist, 0));
    EXPECT_TRUE(IsWindowEnabled(seek));
    EXPECT_GT(timer_messages(view, 700), 0) << "playing";

    playback.pause(true);
    EXPECT_EQ(timer_messages(view, 700), 0) << "paused";
    playback.seek(1.5);  // of 2 s
    EXPECT_EQ(position(), 750);
    EXPECT_EQ(timer_messages(view, 700), 0) << "paused after a seek";

    playback.pause(false);
    EXPECT_GT(timer_messages(view, 700), 0) << "playing again";
    playback.advance(1.0);  // half a second into the next track
    timer_messages(view, 400);
    EXPECT_EQ(position(), 250);

    playback.stop();
    EXPECT_EQ(position(), 0);
    EXPECT_FALSE(IsWindowEnabled(seek));
    EXPECT_EQ(timer_messages(view, 700), 0) << "stopped again";
}

TEST_F(PlayingRow, RemovingThePlayingItemClearsTheMark) {
    ASSERT_TRUE(host.playback().play(playlist, 0));
    EXPECT_EQ(marked_rows(), Rows{0});
    bit_array_bittable first(pm().playlist_get_item_count(playlist));
    first.set(0, true);
    pm().playlist_remove_items(playlist, first);
    EXPECT_EQ(marked_rows(), Rows{});
    EXPECT_EQ(bold_rows(), Rows{});
}

}  // namespace
}  // namespace orvex::app::test
