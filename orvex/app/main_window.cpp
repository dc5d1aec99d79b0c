/*
 * Creates the main window with its menu bar, a status bar and the layout host, and keeps the
 * status text in step with playback. A play_callback forwards playback events to
 * follow_playback(), which starts or stops the clock timer and recomputes the status. The status
 * shows the menu help text if there is one, otherwise the UI-control override, otherwise a
 * track-and-time line built here. Visibility (shown and not minimised) is pushed to the UI-control
 * service, and that visibility together with not being covered is pushed to the layout, after
 * size, show and placement changes. Window messages reach handle() through WindowBinding.
 */
#include "orvex/app/main_window.h"

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "host/playback.h"
#include "orvex/app/playlist_access.h"
#include "orvex/app/win_text.h"
#include "orvex/app/window_binding.h"
#include "orvex/app/winmm_device.h"
#include "orvex/core/host.h"
#include "orvex/core/layout_data.h"
#include "orvex/core/playback.h"
#include "orvex/core/ui_control.h"

namespace orvex::app {

namespace {

constexpr wchar_t class_name[] = L"OrvexMainWindow";
// The only timer this window handles.
constexpr UINT_PTR timer_clock = 2;

// Negative, zero and NaN all give 0, because the comparison is false for NaN. Minutes do not wrap
// into hours: 125.9 gives "2:05" and 3725 gives "62:05".
std::string clock_text(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    long total = long(std::floor(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace

// Final: the window deletes it through its own type, and play_callback's destructor is not virtual.
class MainWindow::PlayListener final : public play_callback {
public:
    explicit PlayListener(MainWindow& window) : window_(window) {}
    // Subscribes only to the events overridden below with a call; the dynamic-info and volume
    // handlers do nothing.
    static constexpr uint32_t flags = play_flag_on_playback_starting | play_flag_on_playback_new_track |
                                      play_flag_on_playback_stop | play_flag_on_playback_seek |
                                      play_flag_on_playback_pause | play_flag_on_playback_edited |
                                      play_flag_on_playback_time;
    void on_playback_starting(int, bool) override { window_.follow_playback(); }
    void on_playback_new_track(metadb_handle*) override { window_.follow_playback(); }
    void on_playback_stop(int) override { window_.follow_playback(); }
    void on_playback_seek(double) override { window_.follow_playback(); }
    void on_playback_pause(bool) override { window_.follow_playback(); }
    void on_playback_edited(metadb_handle*) override { window_.follow_playback(); }
    void on_playback_dynamic_info(const void*) override {}
    void on_playback_dynamic_info_track(const void*) override {}
    // Once a second while playing: the status shows whole seconds.
    void on_playback_time(double) override { window_.follow_playback(); }
    void on_volume_change(float) override {}

private:
    MainWindow& window_;
};

// Order matters. menu_ is built before the window so its handle can be passed to CreateWindowExW,
// and `this` goes in as the creation parameter for WindowBinding. arrange() needs both the status
// bar and layout_. The play listener is registered last, and follow_playback() then sets the first
// status and timer before any event arrives.
MainWindow::MainWindow(core::Host& host, Events events)
    : host_(host), events_(std::move(events)), clock_(host.playback(), make_wave_output(host.playback())) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowBinding<MainWindow>::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = class_name;
    // The result is not checked: a class already registered by an earlier window stays in use.
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, class_name, L"Orvex", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, 900, 600, nullptr, menu_.handle(), wc.hInstance, this);
    if (!window_) throw std::runtime_error("cannot create the main window: " + system_error_text(GetLastError()));
    status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window_,
                              nullptr, wc.hInstance, nullptr);
    LayoutHost::Events layout_events;
    layout_events.report_error = events_.report_error;
    layout_events.menu_help = [this](const std::optional<std::string>& text) { set_menu_help(text); };
    layout_ = std::make_unique<LayoutHost>(window_, std::move(layout_events));
    host_.ui_control().set_status_listener([this] { refresh_status(); });
    arrange();
    play_listener_ = std::make_unique<PlayListener>(*this);
    host_.playback().register_callback(play_listener_.get(), PlayListener::flags, false);
    follow_playback();
}

// The play and status listeners are dropped first, so no callback reaches a window that is being
// torn down. The layout is cleared while its parent still exists. The user-data slot is zeroed
// before DestroyWindow, which itself sends messages. SetMenu(nullptr) keeps DestroyWindow from
// destroying the bar that MenuBar's destructor destroys later.
MainWindow::~MainWindow() {
    host_.playback().unregister_callback(play_listener_.get());
    host_.ui_control().set_status_listener(nullptr);
    host_.ui_control().set_visible(false);
    if (layout_) layout_->clear();
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        SetMenu(window_, nullptr);
        DestroyWindow(window_);
    }
    layout_.reset();
}

// Missing or undecodable data leaves the default placement and only shows the window when asked.
// With show false, the stored rectangle is applied but the window stays hidden.
void MainWindow::restore_placement(const std::optional<std::vector<uint8_t>>& stored, bool show) {
    core::WindowPlacement p;
    if (stored && core::WindowPlacement::decode(*stored, p)) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.rcNormalPosition = RECT{p.left, p.top, p.right, p.bottom};
        wp.showCmd = !show ? SW_HIDE : p.maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        SetWindowPlacement(window_, &wp);
    } else if (show) {
        ShowWindow(window_, SW_SHOWNORMAL);
    }
    update_shown();
}

std::vector<uint8_t> MainWindow::save_placement() const {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(window_, &wp);
    const RECT& r = wp.rcNormalPosition;
    // A minimised window is saved as not maximised.
    core::WindowPlacement p{r.left, r.top, r.right, r.bottom, wp.showCmd == SW_SHOWMAXIMIZED};
    return p.encode();
}

void MainWindow::show(std::optional<SIZE> client) {
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    if (client) {
        // The menu bar may wrap at a new width, so measure again after the first move.
        for (int pass = 0; pass < 3; ++pass) {
            RECT w, c;
            GetWindowRect(window_, &w);
            GetClientRect(window_, &c);
            if (c.right == client->cx && c.bottom == client->cy) break;
            SetWindowPos(window_, nullptr, 0, 0, (w.right - w.left) - c.right + client->cx,
                         (w.bottom - w.top) - c.bottom + client->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    update_shown();
}

void MainWindow::fit_layout(SIZE size) {
    RECT c, l;
    GetClientRect(window_, &c);
    GetClientRect(layout_->window(), &l);
    // The difference between the two client areas, which is the status bar's height, is kept
    // around the layout. Asking for 640x400 when the status bar takes 22 pixels gives a 640x422
    // client.
    show(SIZE{c.right - l.right + size.cx, c.bottom - l.bottom + size.cy});
}

void MainWindow::arrange() {
    RECT c;
    GetClientRect(window_, &c);
    // Sending WM_SIZE with zeros lets the status bar place itself along the bottom before its
    // height is measured.
    SendMessageW(status_, WM_SIZE, 0, 0);
    RECT s;
    GetWindowRect(status_, &s);
    const int status_height = s.bottom - s.top;
    // The layout height is clamped at 0 when the window is shorter than the status bar.
    layout_->move(RECT{0, 0, c.right, std::max<LONG>(0, c.bottom - status_height)});
}

void MainWindow::update_shown() {
    // The UI-control service sees the window as visible even when covered; only the layout is
    // hidden by covering.
    const bool visible = IsWindowVisible(window_) && !IsIconic(window_);
    host_.ui_control().set_visible(visible);
    layout_->set_shown(visible && !covered_);
}

void MainWindow::set_covered(bool covered) {
    covered_ = covered;
    update_shown();
}

std::string MainWindow::playback_text() const {
    core::Playback& playback = host_.playback();
    // Example: "Playing: Artist - Title  1:05 / 3:20". The length is left out when the track is
    // missing or has no positive length.
    if (!playback.is_playing()) return "Stopped";
    service_ptr_t<metadb_handle> track = playback.now_playing();
    std::string text = playback.is_paused() ? "Paused: " : "Playing: ";
    if (track) text += format_track(*track, "[%artist% - ]%title%");
    text += "  " + clock_text(playback.position());
    if (track && track->get_length() > 0) text += " / " + clock_text(track->get_length());
    return text;
}

// The clock's timer runs only while the clock moves: a stopped or paused host is not woken.
void MainWindow::follow_playback() {
    // The timer is touched only on a change between running and stopped, and the clock restarts on
    // each resume.
    const core::Playback& playback = host_.playback();
    const bool running = playback.is_playing() && !playback.is_paused();
    if (running != clock_running_) {
        clock_running_ = running;
        if (running) {
            clock_.restart();
            SetTimer(window_, timer_clock, RealClock::tick_ms, nullptr);
        } else {
            KillTimer(window_, timer_clock);
        }
    }
    refresh_status();
}

// The text is resent only when it changes, so repeated per-second callbacks that produce the same
// text cost no status-bar update.
void MainWindow::refresh_status() {
    std::string text;
    if (menu_help_) text = *menu_help_;
    else if (!host_.ui_control().status_override(text)) text = playback_text();
    if (text == shown_text_) return;
    shown_text_ = text;
    // The temporary wide string lives until the end of this statement, so the pointer stays valid
    // for the send.
    SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(widen(text).c_str()));
}

std::string MainWindow::status_text() const {
    // LOWORD of SB_GETTEXTLENGTHW is the text length; one extra element holds the terminator.
    const int length = LOWORD(SendMessageW(status_, SB_GETTEXTLENGTHW, 0, 0));
    std::wstring text(size_t(length) + 1, L'\0');
    SendMessageW(status_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return narrow(text);
}

void MainWindow::set_menu_help(const std::optional<std::string>& text) {
    menu_help_ = text;
    refresh_status();
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE:
            arrange();
            update_shown();
            return 0;
        case WM_SHOWWINDOW:
            PostMessageW(window_, WM_APP, 0, 0);  // visible only once this message is done
            return DefWindowProcW(window_, message, wparam, lparam);
        case WM_APP:
            update_shown();
            return 0;
        case WM_TIMER:
            if (wparam == timer_clock) clock_.tick();
            return 0;
        case WM_INITMENUPOPUP:
            menu_.on_init_popup(reinterpret_cast<HMENU>(wparam));
            return 0;
        case WM_MENUSELECT:
            // Swallowed here; menu help reaches the status bar through the layout's menu_help
            // event instead.
            return 0;
        case WM_COMMAND:
            // A high word of 0 with no control handle marks a menu choice rather than an
            // accelerator or a control notification.
            if (HIWORD(wparam) == 0 && lparam == 0) menu_.on_command(LOWORD(wparam));
            return 0;
        case WM_SETTINGCHANGE:
            if (wparam == SPI_SETNONCLIENTMETRICS) layout_->fonts_changed();
            return DefWindowProcW(window_, message, wparam, lparam);
        case WM_DPICHANGED: {
            // Onto a monitor of another dpi: the size the system suggests; the elements get
            // the font for it and lay themselves out again.
            const RECT& r = *reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
            layout_->fonts_changed();
            arrange();
            return 0;
        }
        case WM_CLOSE:
            if (events_.close_requested) events_.close_requested();
            return 0;
        case WM_QUERYENDSESSION:
            // Ending is allowed; the saving happens on WM_ENDSESSION.
            return TRUE;
        case WM_ENDSESSION:
            // The process may end as soon as this returns.
            if (wparam && events_.session_ending) events_.session_ending();
            return 0;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

}  // namespace orvex::app
