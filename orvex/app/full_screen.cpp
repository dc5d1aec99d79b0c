/*
 * Shows one UI element full screen. Construction registers the popup's window class.
 * toggle_fullscreen either posts a close for the open window or creates a topmost popup over the
 * parent's monitor, instantiates the element in it with an ElementCallback that routes back to
 * this object, and reports covered(true). close detaches and releases the instance, unlinks and
 * destroys the window, and reports covered(false). Esc reaches close both through filter in the
 * message loop and through the window procedure.
 */
#include "orvex/app/full_screen.h"

#include <utility>

#include "orvex/app/layout_host.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {
constexpr wchar_t class_name[] = L"OrvexFullScreen";
constexpr UINT msg_close = WM_APP + 1;
}  // namespace

FullScreen::FullScreen(LayoutHost& layout, Events events) : layout_(layout), events_(std::move(events)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = class_name;
    RegisterClassW(&wc);
}

FullScreen::~FullScreen() { shutdown(); }

void FullScreen::shutdown() {
    close();
    shut_down_ = true;
    // Emptying the events after close means later calls no longer reach the main window's
    // handlers; close has already reported covered(false) by then.
    events_ = Events{};
}

bool FullScreen::find_by_guid(const guid& element, service_ptr_t<ui_element>& out) {
    out = find_element(element);
    return out.is_valid();
}

HFONT FullScreen::query_font(const guid& what) { return layout_.query_font(what); }

void FullScreen::toggle_fullscreen(ui_element* element, HWND parent) {
    if (window_) {
        // The request may come from inside the instance's own window procedure.
        PostMessageW(window_, msg_close, 0, 0);
        return;
    }
    // A null element or a shut-down run opens nothing. This check comes after the open case, so a
    // repeated request can still close an open window.
    if (!element || shut_down_) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Falls back to the primary monitor when the parent lies on no monitor.
    GetMonitorInfoW(MonitorFromWindow(parent, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& r = monitor.rcMonitor;
    const std::wstring caption = widen(element_name(*element));
    // `this` travels as the create parameter; procedure stores it at WM_NCCREATE, so the messages
    // that follow during creation already find the object.
    window_ = CreateWindowExW(WS_EX_TOPMOST, class_name, caption.c_str(), WS_POPUP | WS_CLIPCHILDREN, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // Configuration in order of preference: that of a placed instance, then the element's default,
    // then an empty one under the element's GUID as the last resort.
    service_ptr_t<ui_element_config> config = layout_.config_of(element->get_guid());
    if (!config) config = element->get_default_configuration();
    if (!config) config = make_element_config(element->get_guid(), {});
    callback_ = make_service<ElementCallback>(this);
    // If instantiate throws, the callback is detached and released and the window destroyed before
    // rethrowing, so window_ is null and is_open is false again.
    try {
        instance_ = element->instantiate(window_, config.get_ptr(), callback_.get_ptr());
    } catch (...) {
        callback_->detach();
        callback_.release();
        DestroyWindow(std::exchange(window_, nullptr));
        throw;
    }
    if (instance_) {
        // The instance fills the popup, whose size is the monitor's; no repaint is asked for
        // because nothing is shown yet.
        MoveWindow(instance_->get_wnd(), 0, 0, r.right - r.left, r.bottom - r.top, FALSE);
        ShowWindow(instance_->get_wnd(), SW_SHOWNA);
    }
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    // The view has the focus, so that its keys (the menu key among them) reach it.
    focus_view();
    UpdateWindow(window_);
    if (events_.covered) events_.covered(true);
}

void FullScreen::focus_view() {
    if (instance_) instance_->set_default_focus();
    HWND focus = GetFocus();
    // set_default_focus may leave the focus outside the popup; then the instance's window takes
    // it, or the popup itself when there is no instance.
    if (focus != window_ && !IsChild(window_, focus)) SetFocus(instance_ ? instance_->get_wnd() : window_);
}

void FullScreen::close() {
    if (!window_) return;
    if (instance_) {
        ShowWindow(instance_->get_wnd(), SW_HIDE);
        // Detaching before the release means an instance that outlives it gets the neutral answers
        // of ElementCallback.
        callback_->detach();
        instance_.release();
        callback_.release();
    }
    HWND window = std::exchange(window_, nullptr);
    // Clearing the user data before DestroyWindow keeps messages sent during destruction, such as
    // WM_CLOSE, from re-entering close through procedure.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    if (events_.covered) events_.covered(false);
}

bool FullScreen::filter(const MSG& msg) {
    // Only an Esc key-down aimed at the popup or a window inside it is taken; true tells the loop
    // the message is consumed.
    if (!window_ || msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
    if (msg.hwnd != window_ && !IsChild(window_, msg.hwnd)) return false;
    close();
    return true;
}

LRESULT CALLBACK FullScreen::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // lpCreateParams is the `this` passed by toggle_fullscreen.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    auto* self = reinterpret_cast<FullScreen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Closing happens here, outside the instance's own window procedure, which is why toggle
    // requests and Esc post msg_close. An exception from close is reported and not let through the
    // window procedure.
    if (self && (message == msg_close || message == WM_CLOSE)) {
        try {
            self->close();
        } catch (const std::exception& e) {
            if (self->events_.report_error) self->events_.report_error(e.what());
        }
        return 0;
    }
    if (self && message == WM_SETFOCUS && self->instance_) {
        // Activated again: the view takes the focus back.
        self->focus_view();
        return 0;
    }
    // Esc that reaches the popup itself, without being taken by filter, posts the close as well.
    if (self && message == WM_KEYDOWN && wparam == VK_ESCAPE) {
        PostMessageW(window, msg_close, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace orvex::app
