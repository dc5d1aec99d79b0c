/*
 * Runs the spectrum view's dialog window. create makes the window from a template along with a
 * visualisation stream, a tooltip and a playback callback, and each message passes through the
 * host's before hook, this view's handler and the host's after hook. Painting creates the back
 * buffer at the client size and lays it out; the update timer feeds elapsed time to the analyzer
 * and redraws the bars rectangle. Resizing and settings changes drop the bitmaps for the next
 * paint to rebuild, and a view unpainted past unseen_limit_ms stops its timer and frees them.
 * on_destroy runs from WM_DESTROY or the destructor.
 */
#include "quenby/display/spectrum_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "host/component_client.h"
#include "host/core_api.h"
#include "host/ui_element.h"
#include "quenby/analysis/notes.h"
#include "quenby/display/callback_guard.h"
#include "quenby/display/registration.h"
#include "quenby/display/resource.h"
#include "quenby/settings/config_file_dialogs.h"
#include "quenby/settings/presets.h"

namespace quenby {

namespace {

constexpr uint32_t stream_option = 1;

HINSTANCE module() { return static_cast<HINSTANCE>(orvex::module_handle()); }

// Labels and frequencies are ASCII.
std::wstring ascii_wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TOOLINFOW tool_of(HWND window) {
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // TTF_IDISHWND makes the whole view one tool identified by its handle, and TTF_SUBCLASS lets
    // the tooltip watch the view's mouse messages itself, so none are relayed.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    return tool;
}

// The widest the tip may grow: its widest line in the tooltip's own font, with the font's height
// to spare. A tooltip breaks its text only once it has a widest width, and with 0 it breaks at
// every blank; with this one it breaks only at the text's own line breaks.
int tip_width(HWND tooltip, const std::wstring& text) {
    // A memory context of its own: the tooltip window's context would be a cached one that
    // the system keeps once made.
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(tooltip, WM_GETFONT, 0, 0));
    // A tooltip without a set font answers null, and the stock GUI font is measured instead.
    const HGDIOBJ previous = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    int widest = 0;
    // Every line is measured, the last included: after the final break end becomes the text's size
    // and start passes it. "ab\r\ncd" measures "ab" and "cd".
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(L"\r\n", start), text.size());
        SIZE line{};
        GetTextExtentPoint32W(dc, text.data() + start, int(end - start), &line);
        widest = std::max(widest, int(line.cx));
        start = end + 2;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return widest + metrics.tmHeight;
}

class PaintGuard {
public:
    explicit PaintGuard(HWND window) : window_(window) { dc_ = BeginPaint(window_, &ps_); }
    PaintGuard(const PaintGuard&) = delete;
    PaintGuard& operator=(const PaintGuard&) = delete;
    ~PaintGuard() { EndPaint(window_, &ps_); }
    HDC dc() const { return dc_; }
    // An empty update region means nothing to paint, though EndPaint still runs in the destructor.
    bool empty() const { return IsRectEmpty(&ps_.rcPaint) != FALSE; }

private:
    HWND window_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

}  // namespace

SpectrumWindow::SpectrumWindow(ViewHost& host) : host_(host) {}

SpectrumWindow::~SpectrumWindow() {
    // The wrapper destroys the window first; this covers a creation that failed half-way.
    // The window is cut loose first, so its last messages reach no half-destroyed wrapper.
    if (!window_) return;
    // With DWLP_USER cleared, dialog_proc finds no wrapper and ignores the window's remaining
    // messages.
    SetWindowLongPtrW(window_, DWLP_USER, 0);
    on_destroy();
    DestroyWindow(std::exchange(window_, nullptr));
}

void SpectrumWindow::create(HWND parent) {
    // Settings never loaded start from preset 1.
    if (!settings_.loaded()) load_preset(settings_, 1);
    orvex::standard_api_create_t<orvex::visualisation_manager>()->create_stream(stream_, stream_option);
    reset_levels();

    // WM_INITDIALOG sets window_ during this call, so either a failed creation or an unset window_
    // throws.
    if (!CreateDialogParamW(module(), MAKEINTRESOURCEW(IDD_SPECTRUM_VIEW), parent, dialog_proc,
                            reinterpret_cast<LPARAM>(this)) ||
        !window_)
        throw orvex::exception_out_of_memory();

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // TTS_ALWAYSTIP keeps the tip showing while the view's window is inactive.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr, nullptr,
                               module(), nullptr);
    if (tooltip_) {
        TOOLINFOW tool = tool_of(window_);
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    // The default font is taken before the first layout, unless the settings carry a custom font.
    refresh_default_font();
    apply_edge_style();
    orvex::standard_api_create_t<orvex::play_callback_manager>()->register_callback(this, view_play_flags, false);
    // The flag makes on_destroy unregister exactly once.
    playback_registered_ = true;
}

void SpectrumWindow::load_settings(orvex::stream_reader& reader) { quenby::load_settings(settings_, reader, this); }

void SpectrumWindow::save_settings(orvex::stream_writer& writer) const { quenby::save_settings(settings_, writer); }

void SpectrumWindow::reapply_settings() {
    if (!window_) return;
    // The bitmaps go so that the next paint rebuilds them; layout then finds no back buffer and
    // only invalidates.
    free_bitmaps();
    follow_default_font();
    apply_edge_style();
    layout(true);
    if (options_.window()) {
        options_.refresh_controls();
        options_.enable_revert();
    }
    refresh_tooltip();
}

void SpectrumWindow::free_bitmaps() {
    renderer_.free_images();
    back_buffer_.reset();
}

void SpectrumWindow::layout(bool invalidate) {
    if (invalidate && window_) InvalidateRect(window_, nullptr, FALSE);
    if (!back_buffer_) return;
    renderer_.layout(back_buffer_, client_width_, client_height_);
    // Draws the bars into the fresh layout without invalidating them, the caller having
    // invalidated the whole window or being in a paint.
    update(-1, false);
}

void SpectrumWindow::update(int32_t elapsed_ms, bool invalidate) {
    // An elapsed time of 0 redraws the current levels without advancing the analyzer; no stream
    // leaves it unchanged too.
    if (elapsed_ms != 0 && stream_) analyzer_.update(elapsed_ms, *stream_);
    if (!back_buffer_) return;
    if (invalidate && window_) {
        const RECT bars = renderer_.bars_rect();
        InvalidateRect(window_, &bars, FALSE);
    }
    renderer_.draw(back_buffer_);
}

void SpectrumWindow::start_timer() {
    // Both stamps start equal, so the unseen check in on_timer counts from now.
    last_tick_ = last_paint_ = GetTickCount();
    if (window_) SetTimer(window_, update_timer_id, settings_.interval, nullptr);
}

bool SpectrumWindow::stop_timer() {
    // The chunk is released whether or not a timer ran; the answer says whether one was killed.
    analyzer_.release_chunk();
    return window_ && KillTimer(window_, update_timer_id) != FALSE;
}

void SpectrumWindow::reset_levels() {
    analyzer_.reset_levels();
    update(0, true);
}

void SpectrumWindow::set_tooltip_active(bool active) {
    if (tooltip_) SendMessageW(tooltip_, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

void SpectrumWindow::update_tooltip() {
    // A hover outside the shown notes, -1 included, hides the tip.
    if (hover_note_ < settings_.note_first || hover_note_ > settings_.note_last) {
        set_tooltip_active(false);
        return;
    }
    if (!tooltip_) return;
    std::wstring text = ascii_wide(note_tooltip_text(settings_, hover_note_));
    TOOLINFOW tool = tool_of(window_);
    tool.lpszText = text.data();
    // Measured with each text, so that the tooltip's font at the display's dpi is the one used.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, tip_width(tooltip_, text));
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    set_tooltip_active(true);
}

void SpectrumWindow::refresh_tooltip() {
    // With tooltips off the hover is forgotten, so update_tooltip hides the tip.
    if (!settings_.has(tooltips)) hover_note_ = -1;
    update_tooltip();
}

void SpectrumWindow::apply_edge_style() {
    if (!window_) return;
    LONG_PTR style = WS_EX_ACCEPTFILES;
    const uint32_t edge_value = settings_.edge_style();
    // An odd edge value gives the client edge, exactly 2 the static edge, anything else none;
    // WS_EX_ACCEPTFILES stays in every case.
    if (edge_value & 1)
        style |= WS_EX_CLIENTEDGE;
    else if (edge_value == 2)
        style |= WS_EX_STATICEDGE;
    SetWindowLongPtrW(window_, GWL_EXSTYLE, style);
    // SWP_FRAMECHANGED makes the frame follow the new extended style.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SpectrumWindow::open_options() { options_.open(); }

void SpectrumWindow::toggle_fullscreen() {
    auto utility = orvex::standard_api_create_t<orvex::ui_element_common_methods_v2>();
    orvex::core_api* core = orvex::get_core();
    utility->toggle_fullscreen(&spectrum_element(), core ? core->get_main_window() : nullptr);
}

void SpectrumWindow::refresh_default_font() {
    // With a custom font there is nothing to lay out again.
    if (!follow_default_font()) return;
    layout(true);
    if (options_.window()) options_.refresh_controls();
}

bool SpectrumWindow::follow_default_font() {
    if (settings_.has(custom_font)) return false;
    settings_.font = host_.default_font();
    return true;
}

void SpectrumWindow::on_playback_starting(int, bool paused) { on_playback_pause(paused); }

void SpectrumWindow::on_playback_stop(int) {
    stop_timer();
    reset_levels();
}

void SpectrumWindow::on_playback_seek(double) { reset_levels(); }

void SpectrumWindow::on_playback_pause(bool paused) {
    // Resuming with a back buffer restarts the timer; without one the levels are cleared and
    // on_paint starts the timer once a back buffer exists.
    if (paused)
        stop_timer();
    else if (back_buffer_)
        start_timer();
    else
        reset_levels();
}

INT_PTR CALLBACK SpectrumWindow::dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<SpectrumWindow*>(lp);
        SetWindowLongPtrW(window, DWLP_USER, lp);
        self->window_ = window;
        RECT client{};
        GetClientRect(window, &client);
        self->client_width_ = client.right;
        self->client_height_ = client.bottom;
        // FALSE tells the dialog manager not to set the default focus.
        return FALSE;
    }
    auto* self = reinterpret_cast<SpectrumWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self) return FALSE;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        self->window_ = nullptr;
        // The host is taken into a local before window_gone, so the call is not made through self.
        ViewHost& host = self->host_;
        guarded("window", [&] { host.window_gone(); });
        return FALSE;
    }
    LRESULT result = 0;
    bool handled = false;
    guarded("window message", [&] {
        // A throw caught by guarded leaves handled false, so the message counts as unhandled.
        handled = self->host_.before_message(message, wp, lp, result) || self->handle(message, wp, lp, result) ||
                  self->host_.after_message(message, wp, lp, result);
    });
    if (!handled) return FALSE;
    // A dialog procedure hands back its message result through DWLP_MSGRESULT and returns TRUE.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

bool SpectrumWindow::handle(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (message) {
        case WM_SIZE: on_size(lp); return true;
        case WM_PAINT: on_paint(); return true;
        // Answering 1 skips erasing; painting copies the whole back buffer over the client area.
        case WM_ERASEBKGND: result = 1; return true;
        case WM_TIMER:
            // Other timer ids go on to the host's after hook.
            if (wp != update_timer_id) return false;
            on_timer();
            return true;
        case WM_MOUSEMOVE: on_mouse_move(lp); return true;
        case WM_LBUTTONDBLCLK: toggle_fullscreen(); return true;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            open_options();
            set_tooltip_active(false);
            return true;
        // Left unhandled so the host's after hook gets the message.
        case WM_CONTEXTMENU: set_tooltip_active(false); return false;
        case WM_DROPFILES: on_drop_files(reinterpret_cast<HDROP>(wp)); return true;
        case WM_DESTROY: on_destroy(); return true;
        default: return false;
    }
}

void SpectrumWindow::on_size(LPARAM lp) {
    client_width_ = GET_X_LPARAM(lp);
    client_height_ = GET_Y_LPARAM(lp);
    // The old-size bitmaps go; the next paint makes new ones at this size.
    free_bitmaps();
    InvalidateRect(window_, nullptr, FALSE);
}

void SpectrumWindow::on_paint() {
    PaintGuard paint(window_);
    if (paint.empty()) return;
    // The last tick counts as painted, which resets the unseen check in on_timer.
    last_paint_ = last_tick_;
    if (!back_buffer_) {
        if (!SpectrumRenderer::make_back_buffer(back_buffer_, paint.dc(), client_width_, client_height_)) return;
        layout(false);
        auto playback = orvex::standard_api_create_t<orvex::playback_control>();
        // The timer starts here when a back buffer appears during playback, since
        // on_playback_pause starts it only when one exists.
        if (playback->is_playing() && !playback->is_paused()) start_timer();
    }
    BitBlt(paint.dc(), 0, 0, client_width_, client_height_, back_buffer_.dc(), 0, 0, SRCCOPY);
}

void SpectrumWindow::on_timer() {
    // Ticks advance last_tick_ while only a paint catches last_paint_ up, so a view unseen past
    // unseen_limit_ms stops and drops its bitmaps until the next paint.
    if (last_tick_ - last_paint_ > unseen_limit_ms) {
        free_bitmaps();
        stop_timer();
        reset_levels();
        return;
    }
    const DWORD now = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right across GetTickCount wrapping.
    update(int32_t(now - last_tick_), true);
    last_tick_ = now;
}

void SpectrumWindow::on_mouse_move(LPARAM lp) {
    int note = -1;
    if (back_buffer_ && settings_.has(tooltips)) {
        const Geometry& g = renderer_.geometry();
        // Example: left 30, bar_width 10, x 55 gives slot 2. A cursor left of the bars wraps to a
        // huge slot, far past note_last, so the tip hides.
        const uint32_t slot = uint32_t(GET_X_LPARAM(lp) - g.left) / uint32_t(g.bar_width);
        note = int32_t(slot + settings_.note_first);
    }
    // Moves within the same note leave the tooltip alone.
    if (note == hover_note_) return;
    hover_note_ = note;
    update_tooltip();
}

void SpectrumWindow::on_drop_files(HDROP drop) {
    import_dropped(window_, drop, settings_, this);
    // The drop handle is freed after the import.
    DragFinish(drop);
}

void SpectrumWindow::on_destroy() {
    // The flag keeps the unregistration to once, as this runs from both WM_DESTROY and the
    // destructor.
    if (playback_registered_) {
        playback_registered_ = false;
        guarded("playback",
                [&] { orvex::standard_api_create_t<orvex::play_callback_manager>()->unregister_callback(this); });
    }
    options_.close();
    if (tooltip_) DestroyWindow(std::exchange(tooltip_, nullptr));
}

}  // namespace quenby
