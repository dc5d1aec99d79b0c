// The view window driven by real messages inside a visible parent, with the stand-in host
// playing a generated chord.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "quenby/display/registration.h"
#include "quenby/settings/config_file.h"
#include "quenby/settings/presets.h"
#include "tests/gui/screenshot.h"
#include "tests/quenby/display/config_files.h"
#include "tests/quenby/display/screen_picture.h"
#include "tests/quenby/display/view_fixture.h"

namespace quenby::test {
namespace {

// Records what the view tells its tooltip.
struct TooltipSpy {
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        TooltipSpy* spy = current;
        if (m == TTM_ACTIVATE) spy->active = wp != 0;
        if (m == TTM_UPDATETIPTEXTW) ++spy->updates;
        return CallWindowProcW(spy->original, w, m, wp, lp);
    }
    void attach(HWND tooltip) {
        current = this;
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(tooltip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TooltipSpy::proc)));
    }
    std::wstring text(HWND tooltip, HWND tool) const {
        wchar_t buffer[128] = {};
        TOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = tool;
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = buffer;
        SendMessageW(tooltip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
        return buffer;
    }
    static inline TooltipSpy* current = nullptr;
    WNDPROC original = nullptr;
    bool active = false;
    int updates = 0;
};

class SpectrumWindowTest : public ViewFixture {
protected:
    void make_view(int width = 900, int height = 300) {
        view = std::make_unique<SpectrumWindow>(view_host);
        view->create(parent());
        place(view->window(), width, height);
    }
    void TearDown() override {
        if (view && view->window()) DestroyWindow(view->window());
        view.reset();
        ViewFixture::TearDown();
    }
    void mouse_at(int x) { SendMessageW(view->window(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 100)); }
    bool timer_running() {
        // Stopping answers whether a timer ran; start it again for the rest of the test.
        const bool running = view->stop_timer();
        if (running) view->start_timer();
        return running;
    }
    bool show_tip_over(int note) { return show_tip(*view, note); }
    bool bars_empty() const {
        const auto& notes = view->analyzer().notes();
        for (int n = view->settings().note_first; n <= view->settings().note_last; ++n)
            if (notes[size_t(n)].level > -100.0f || notes[size_t(n)].peak > -100.0f) return false;
        return true;
    }
    FakeViewHost view_host;
    std::unique_ptr<SpectrumWindow> view;
    TempFiles files;
};

TEST_F(SpectrumWindowTest, AnEmptyConfigurationShowsPresetOne) {
    make_view();
    const auto blob = preset_blob(1);
    EXPECT_EQ(settings_blob(view->settings()), std::vector<uint8_t>(blob.begin(), blob.end()));
    ASSERT_TRUE(view->back_buffer());
    // Preset 1 on screen: black background left of the bars, black-key colour in C#'s column.
    const Geometry& g = view->renderer().geometry();
    EXPECT_EQ(screen_pixel(view->window(), g.left - 2, 50), 0x000000u);
    EXPECT_EQ(screen_pixel(view->window(), g.left + 1 * g.bar_width + 1, 50), 0x282828u);
    EXPECT_GE(view_host.font_requests, 1);
}

TEST_F(SpectrumWindowTest, PausedAtStartPaintsWithoutPeaksAndStartsNoTimer) {
    play_chord(true);
    make_view();
    ASSERT_TRUE(view->back_buffer());
    // The first layout reads the levels at the paused position but moves no peak.
    const auto& notes = view->analyzer().notes();
    for (int n = 21; n <= 108; ++n) ASSERT_EQ(notes[size_t(n)].peak, -100.0f) << n;
    EXPECT_FALSE(view->stop_timer());
    host().playback().pause(false);
    EXPECT_TRUE(view->stop_timer());
}

TEST_F(SpectrumWindowTest, PlayingTicksFillTheBarsAndSeekClearsThemWithoutStopping) {
    play_chord();
    make_view();
    ASSERT_TRUE(timer_running());
    pump(120);  // a few ticks of real time
    EXPECT_FALSE(bars_empty());
    EXPECT_GT(view->analyzer().notes()[48].level, -30.0f);
    host().playback().seek(1.0);
    EXPECT_TRUE(bars_empty());
    EXPECT_TRUE(timer_running());
    pump(80);
    EXPECT_FALSE(bars_empty());
    // Stop clears and leaves the timer off.
    host().playback().stop();
    EXPECT_TRUE(bars_empty());
    EXPECT_FALSE(view->stop_timer());
}

TEST_F(SpectrumWindowTest, UnseenForFiveSecondsStopsAndFreesThenShowingRestarts) {
    play_chord();
    make_view();
    ASSERT_TRUE(view->back_buffer());
    ShowWindow(view->window(), SW_HIDE);
    pump(unseen_limit_ms + 300);
    EXPECT_FALSE(view->back_buffer());
    EXPECT_FALSE(view->renderer().bar_image());
    EXPECT_FALSE(timer_running());
    EXPECT_TRUE(bars_empty());
    ShowWindow(view->window(), SW_SHOW);
    UpdateWindow(view->window());
    pump(30);
    EXPECT_TRUE(view->back_buffer());
    EXPECT_TRUE(timer_running());
}

TEST_F(SpectrumWindowTest, TooltipNamesTheNoteUnderTheMouse) {
    make_view();
    TooltipSpy spy;
    spy.attach(view->tooltip());
    const Geometry& g = view->renderer().geometry();
    const int a4 = g.left + (57 - 21) * g.bar_width;
    mouse_at(a4 + 1);
    EXPECT_EQ(view->hover_note(), 57);
    EXPECT_TRUE(spy.active);
    EXPECT_EQ(spy.text(view->tooltip(), view->window()), L"A4\r\n440.0 Hz");
    // Inside the same slot nothing is rebuilt.
    mouse_at(a4 + g.bar_width - 1);
    EXPECT_EQ(spy.updates, 1);
    mouse_at(g.left);  // note 21: A1 in the view's numbering, C0 being note 0
    EXPECT_EQ(spy.text(view->tooltip(), view->window()), L"A1\r\n55.00 Hz");
    EXPECT_EQ(spy.updates, 2);
    // Left and right of the bars the tooltip goes inactive.
    for (int x : {g.left - 1, 0, g.right + 1, 899}) {
        mouse_at(a4 + 1);
        ASSERT_TRUE(spy.active);
        mouse_at(x);
        EXPECT_FALSE(spy.active) << x;
    }
    // With tooltips off as well.
    mouse_at(a4 + 1);
    SpectrumSettings changed = view->settings();
    changed.flags &= ~uint32_t(tooltips);
    auto blob = settings_blob(changed);
    orvex::stream_reader_memory reader(blob.data(), blob.size());
    view->load_settings(reader);
    UpdateWindow(view->window());
    mouse_at(a4 + 3);
    EXPECT_EQ(view->hover_note(), -1);
    EXPECT_FALSE(spy.active);
}

// What a person sees when resting the mouse on a note: the tooltip window itself, shown by
// the tooltip control after its delay, with the real cursor on the note's bar.
TEST_F(SpectrumWindowTest, TheTooltipShowsTheNoteOnOneLineAndItsFrequencyWholeOnTheNext) {
    make_view();
    const HWND tip = view->tooltip();
    struct Case {
        int note;
        const wchar_t* lines[2];
    } cases[] = {{71, {L"B4", L"493.9 Hz"}}, {21, {L"A1", L"55.00 Hz"}}, {108, {L"C9", L"8372 Hz"}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(show_tip_over(c.note)) << c.note;

        // Line height and line widths in the tooltip's own font.
        HDC dc = GetDC(tip);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SIZE lines[2]{};
        for (int i = 0; i < 2; ++i) GetTextExtentPoint32W(dc, c.lines[i], lstrlenW(c.lines[i]), &lines[i]);
        SelectObject(dc, old);
        ReleaseDC(tip, dc);
        RECT shown;
        GetClientRect(tip, &shown);
        // Two lines: taller than one line and its margins can make it, lower than three.
        EXPECT_GE(shown.bottom, 2 * metrics.tmHeight) << c.note;
        EXPECT_LT(shown.bottom, 3 * metrics.tmHeight) << c.note;
        // The frequency's line whole: the tip is at least as wide as it.
        EXPECT_GE(shown.right, std::max(lines[0].cx, lines[1].cx)) << c.note;
    }
    SetCursorPos(0, 0);
}

// A picture of the view playing the chord with the tooltip of B4 over it, for people
// (ORVEX_SCREENSHOT_DIR names the folder; a temporary folder otherwise), named by the dpi.
TEST_F(SpectrumWindowTest, ScreenshotOfTheTooltip) {
    play_chord();
    make_view(640, 220);
    pump(600);
    ASSERT_TRUE(show_tip_over(71));
    RECT area, tip;
    GetWindowRect(view->window(), &area);
    GetWindowRect(view->tooltip(), &tip);
    UnionRect(&area, &area, &tip);
    const std::wstring path = picture_folder() + L"\\quenby_tooltip" + dpi_suffix() + L".png";
    ASSERT_TRUE(save_screen_png(area, path));
    EXPECT_EQ(orvex::test_gui::png_size(path).cx, area.right - area.left);
    if (!std::getenv("ORVEX_SCREENSHOT_DIR")) std::filesystem::remove(path);
    SetCursorPos(0, 0);
}

TEST_F(SpectrumWindowTest, DroppedFilesImportOnlyTheFirst) {
    make_view();
    const std::string first = files.write("quenby_drop_first", config_file_of(2));
    SpectrumSettings other{};
    load_preset(other, 1);
    other.bar_style = 4;
    const std::string second = files.write("quenby_drop_second", config_file_of(settings_blob(other)));

    drop_files(view->window(), {first, second});

    const auto preset2 = preset_blob(2);
    EXPECT_EQ(settings_blob(view->settings()), std::vector<uint8_t>(preset2.begin(), preset2.end()));
    // The view re-applied it: preset 2 has the gray edge.
    EXPECT_TRUE(GetWindowLongPtrW(view->window(), GWL_EXSTYLE) & WS_EX_STATICEDGE);
    EXPECT_EQ(shared_seam_record_count(), 0u);  // no error shown
}

TEST_F(SpectrumWindowTest, EdgeValueThreeDrawsTheSunkenEdge) {
    make_view();
    struct Case {
        uint32_t edge;
        LONG_PTR style;
        int border;
    } cases[] = {{0, 0, 0}, {1, WS_EX_CLIENTEDGE, 2}, {2, WS_EX_STATICEDGE, 1}, {3, WS_EX_CLIENTEDGE, 2}};
    for (const Case& c : cases) {
        SpectrumSettings changed = view->settings();
        changed.flags = (changed.flags & ~uint32_t(edge)) | c.edge;
        auto blob = settings_blob(changed);
        orvex::stream_reader_memory reader(blob.data(), blob.size());
        view->load_settings(reader);
        const LONG_PTR ex = GetWindowLongPtrW(view->window(), GWL_EXSTYLE);
        EXPECT_EQ(ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), c.style) << c.edge;
        EXPECT_TRUE(ex & WS_EX_ACCEPTFILES);
        RECT window{}, client{};
        GetWindowRect(view->window(), &window);
        GetClientRect(view->window(), &client);
        EXPECT_EQ((window.right - window.left) - client.right, 2 * c.border) << c.edge;
    }
}

TEST_F(SpectrumWindowTest, DoubleClickAsksTheHostForFullScreen) {
    make_view();
    SendMessageW(view->window(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
    ASSERT_EQ(utility.toggles.size(), 1u);
    EXPECT_EQ(utility.toggles[0], static_cast<orvex::ui_element*>(&spectrum_element()));
}

TEST_F(SpectrumWindowTest, ObjectCountsStayFlatOverTicksResizesAndLoads) {
    play_chord();
    make_view();
    pump(50);
    const DWORD gdi = gdi_objects(), user = user_objects();
    // A short run here; the benchmark runs 10 000 ticks, 1 000 resizes and 100 loads.
    for (int i = 0; i < 300; ++i) view->update(25, true);
    UpdateWindow(view->window());
    const DWORD gdi_ticks = gdi_objects();
    for (int i = 0; i < 40; ++i) {
        SetWindowPos(view->window(), nullptr, 0, 0, 400 + i % 300, 200 + i % 100, SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(view->window());
    }
    const DWORD gdi_resizes = gdi_objects();
    for (int i = 0; i < 20; ++i) {
        auto blob = preset_blob(1 + i % 2);
        orvex::stream_reader_memory reader(blob.data(), blob.size());
        view->load_settings(reader);
        UpdateWindow(view->window());
    }
    EXPECT_EQ(gdi_ticks, gdi);
    EXPECT_EQ(gdi_resizes, gdi);
    EXPECT_EQ(gdi_objects(), gdi);
    EXPECT_EQ(user_objects(), user);
}

}  // namespace
}  // namespace quenby::test
