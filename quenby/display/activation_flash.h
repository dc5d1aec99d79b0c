#pragma once
// The half-transparent overlay that marks the element instance the host asked to bring to
// the user's attention: shown 500 ms, hidden 500 ms, shown 500 ms, then gone. One for the
// whole component.
#include <windows.h>

namespace quenby {

inline constexpr UINT_PTR flash_timer_id = 0x47F42DD0;
inline constexpr UINT flash_period_ms = 500;
inline constexpr BYTE flash_alpha = 127;

class ActivationFlash {
public:
    static ActivationFlash& instance();

    // Covers `target`; a flash already running moves to it and starts over.
    void show(HWND target);
    // Ends the flash at once when it covers `target`.
    void end_for(HWND target);

    HWND overlay() const { return overlay_; }
    HWND target() const { return target_; }
    int ticks() const { return ticks_; }

private:
    ActivationFlash() = default;
    static INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    void place();
    void on_timer();

    HWND overlay_ = nullptr;
    HWND target_ = nullptr;
    int ticks_ = 0;
};

}  // namespace quenby
