#pragma once
// The view's code in the stand-in host: a visible top-level parent window, the host's
// services (playback of a generated chord, visualisation, main-thread tasks), and fakes of
// the host's UI services that record what the view asks of them.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/bit_array.h"
#include "host/component_client.h"
#include "host/panel.h"
#include "host/ui_element.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/playback.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/core/ui_control.h"
#include "orvex/shared/shared.h"
#include "quenby/display/activation_flash.h"
#include "quenby/display/spectrum_window.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/chord_wav.h"
#include "tests/quenby/display/pixels.h"

namespace quenby::test {

// The host's UI-element utility: records full-screen requests.
class FakeElementUtility final : public orvex::ui_element_common_methods_v2 {
public:
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    bool find_by_guid(const orvex::guid&, orvex::service_ptr_t<orvex::ui_element>&) override { return false; }
    void toggle_fullscreen(orvex::ui_element* element, HWND parent) override {
        toggles.push_back(element);
        parents.push_back(parent);
    }
    std::vector<orvex::ui_element*> toggles;
    std::vector<HWND> parents;
};

class FakeViewHost final : public ViewHost {
public:
    FontBlock default_font() override {
        ++font_requests;
        return test_font();
    }
    int font_requests = 0;
};

// Rests the real cursor on the middle of a note's bar and waits for the view's tooltip to show.
inline bool show_tip(SpectrumWindow& view, int note) {
    const Geometry& g = view.renderer().geometry();
    POINT at{g.left + (note - view.settings().note_first) * g.bar_width + g.bar_width / 2, g.top + 20};
    ClientToScreen(view.window(), &at);
    // Below the view first, so that a tip shown before goes.
    RECT frame;
    GetWindowRect(GetAncestor(view.window(), GA_ROOT), &frame);
    SetCursorPos(at.x, frame.bottom - 2);
    SendMessageW(view.window(), WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1));
    pump(50);
    SetCursorPos(at.x, at.y);
    POINT client = at;
    ScreenToClient(view.window(), &client);
    SendMessageW(view.window(), WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    const HWND tip = view.tooltip();
    for (DWORD end = GetTickCount() + 3000; !IsWindowVisible(tip) && GetTickCount() < end;) pump(20);
    pump(50);
    return IsWindowVisible(tip) != FALSE;
}

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_unique<orvex::core::Host>();
        host().set_report([](const std::string&) {});
        orvex::component_entry(&host().registry(), GetModuleHandleW(nullptr), 76);
        host().registry().add_instance(orvex::ui_element_common_methods::class_guid,
                                       orvex::service_ptr_t<orvex::service_base>(&utility));
        shared_seam_enable(true);
        shared_seam_reset();
        warm_up();
        gdi_before_ = gdi_objects();
        user_before_ = user_objects();
    }

    void TearDown() override {
        // Whatever a test left inside the parent goes; the parent stays for the next test.
        while (HWND child = GetWindow(parent_, GW_CHILD)) DestroyWindow(child);
        pump(20);
        if (host_) host().main_thread().drain();
        // Everything the test made is gone: no window, bitmap, font or DC left over.
        EXPECT_EQ(gdi_objects(), gdi_before_) << "GDI objects";
        EXPECT_EQ(user_objects(), user_before_) << "USER objects";
        host().playback().stop();
        host_.reset();
        EXPECT_EQ(orvex::core::Host::live_objects(), 0);
        shared_seam_enable(false);
        std::error_code ignored;
        std::filesystem::remove(wav_, ignored);
    }

    orvex::core::Host& host() { return *host_; }
    HWND parent() const { return parent_; }

    // Plays the chord C4 E4 G4 E5 from the start.
    void play_chord(bool paused = false) {
        write_chord_wav(wav_, {48, 52, 55, 64}, 4.0, 0.2);
        ASSERT_EQ(host().library().add_path(wav_), 1u);
        auto& playlists = host().playlists();
        const uint32_t playlist = playlists.create_playlist("chord", 5, ~0u);
        orvex::metadb_handle_list items;
        items.add_item(host().library().items()[0].get_ptr());
        playlists.playlist_insert_items(playlist, 0, items, orvex::bit_array_false());
        ASSERT_TRUE(host().playback().play(playlist, 0));
        if (paused) host().playback().pause(true);
        host().playback().advance(0.5);
    }

    // Places a child window in the parent's client area and paints it.
    void place(HWND child, int width, int height) {
        SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        UpdateWindow(child);
        pump(30);
    }

    // A pixel of the screen, as the user sees it.
    static uint32_t screen_pixel(HWND window, int x, int y) {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return uint32_t(c);
    }

    FakeElementUtility utility;

    // What a derived fixture's tests use of the first view of the process for the first time,
    // so that what the system caches for good is in place before the counts are taken.
    virtual void warm_up_view(SpectrumWindow&) {}

private:
    static LRESULT CALLBACK parent_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

    // The parent lives as long as the process: without a window manager, Wine waits two
    // seconds for every top-level window that is hidden or destroyed. The first view of the
    // process also makes the system load and cache what it keeps for good (common controls,
    // fonts), so counts taken after it show what a view itself leaves.
    void warm_up() {
        static HWND shared_parent = nullptr;
        if (shared_parent) {
            parent_ = shared_parent;
            return;
        }
        make_parent();
        shared_parent = parent_;
        {
            FakeViewHost view_host;
            SpectrumWindow view(view_host);
            view.create(parent_);
            place(view.window(), 300, 100);
            // Each edge and the overlay once: the system caches the pens, brushes and
            // surfaces they need on first use.
            for (uint32_t edge_value : {2u, 1u, 0u}) {
                SpectrumSettings s{};
                load_preset(s, 1);
                s.flags = (s.flags & ~uint32_t(edge)) | edge_value;
                const std::vector<uint8_t> blob = settings_blob(s);
                orvex::stream_reader_memory reader(blob.data(), blob.size());
                view.load_settings(reader);
                UpdateWindow(view.window());
            }
            // A tooltip shown once, for what the system keeps of it.
            show_tip(view, 30);
            ActivationFlash::instance().show(view.window());
            UpdateWindow(ActivationFlash::instance().overlay());
            ActivationFlash::instance().end_for(view.window());
            warm_up_view(view);
            DestroyWindow(view.window());
        }
        pump(20);
    }

    void make_parent() {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = parent_proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"QuenbyTestParent";
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        parent_ = CreateWindowExW(0, L"QuenbyTestParent", L"Quenby test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                  1000, 420, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(parent_) << "CreateWindowEx: error " << GetLastError();
        pump(20);
    }

    std::unique_ptr<orvex::core::Host> host_;
    HWND parent_ = nullptr;
    DWORD gdi_before_ = 0, user_before_ = 0;
    std::string wav_ = "quenby_view_chord_" + std::to_string(GetCurrentProcessId()) + ".wav";
};

}  // namespace quenby::test
