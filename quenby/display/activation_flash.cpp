/*
 * Runs the single flash overlay. show creates the layered dialog once and reuses it, places it
 * over the target's window rectangle and starts the timer. Each tick advances ticks_: the first
 * hides the overlay, the second places and so shows it again, and the third destroys it.
 * dialog_proc paints the highlight colour. It clears target_ on WM_DESTROY and overlay_ on
 * WM_NCDESTROY, so the next show creates a fresh window.
 */
#include "quenby/display/activation_flash.h"

#include "host/component_client.h"
#include "quenby/display/resource.h"

namespace quenby {

ActivationFlash& ActivationFlash::instance() {
    static ActivationFlash flash;
    return flash;
}

void ActivationFlash::show(HWND target) {
    if (!overlay_) {
        overlay_ = CreateDialogParamW(static_cast<HINSTANCE>(orvex::module_handle()),
                                      MAKEINTRESOURCEW(IDD_ACTIVATION_FLASH), nullptr, dialog_proc, 0);
        // A failed creation leaves overlay_ null, so a later show tries again.
        if (!overlay_) return;
        SetLayeredWindowAttributes(overlay_, 0, flash_alpha, LWA_ALPHA);
    }
    target_ = target;
    ticks_ = 0;
    place();
    // A timer with the same id replaces a running one, so a repeated show restarts the sequence
    // from tick 0.
    SetTimer(overlay_, flash_timer_id, flash_period_ms, nullptr);
}

void ActivationFlash::end_for(HWND target) {
    // A null target never matches, even after WM_DESTROY has cleared target_.
    if (overlay_ && target && target == target_) DestroyWindow(overlay_);
}

void ActivationFlash::place() {
    RECT r{};
    GetWindowRect(target_, &r);
    SetWindowPos(overlay_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

void ActivationFlash::on_timer() {
    ++ticks_;
    if (ticks_ == 1)
        ShowWindow(overlay_, SW_HIDE);
    else if (ticks_ == 2)
        place();
    else
        DestroyWindow(overlay_);
}

INT_PTR CALLBACK ActivationFlash::dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM) {
    ActivationFlash& flash = instance();
    switch (message) {
        // A nonzero result marks the background as erased, leaving every pixel to WM_PAINT.
        case WM_ERASEBKGND: SetWindowLongPtrW(window, DWLP_MSGRESULT, 1); return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_HIGHLIGHT));
            EndPaint(window, &ps);
            return TRUE;
        }
        case WM_TIMER:
            // Other timers and windows fall through to default handling.
            if (wp != flash_timer_id || window != flash.overlay_) return FALSE;
            flash.on_timer();
            return TRUE;
        case WM_DESTROY:
            if (window == flash.overlay_) flash.target_ = nullptr;
            return TRUE;
        case WM_NCDESTROY:
            if (window == flash.overlay_) flash.overlay_ = nullptr;
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace quenby
