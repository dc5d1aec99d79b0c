/*
 * One watch at a time is reachable through current_, which the constructor sets and the destructor
 * clears. Its hook on the constructing thread records each tooltip's TTM_ACTIVATE state and counts
 * WM_CONTEXTMENU messages. When no watch exists, the static queries answer the defaults: active
 * and zero.
 */
#include "orvex/app/message_watch.h"

#include <commctrl.h>

namespace orvex::app {

MessageWatch* MessageWatch::current_ = nullptr;

MessageWatch::MessageWatch() {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, hook, nullptr, GetCurrentThreadId());
}

MessageWatch::~MessageWatch() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
}

bool MessageWatch::tooltip_active(HWND tooltip) {
    if (!current_) return true;
    auto it = current_->active_.find(tooltip);
    return it == current_->active_.end() || it->second;
}

unsigned long MessageWatch::context_menus() { return current_ ? current_->context_menus_ : 0; }

LRESULT CALLBACK MessageWatch::hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && current_) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
        // WM_NCDESTROY drops a window's entry, so a later window given the same handle reads as
        // active again.
        if (call->message == TTM_ACTIVATE) current_->active_[call->hwnd] = call->wParam != 0;
        else if (call->message == WM_NCDESTROY) current_->active_.erase(call->hwnd);
        else if (call->message == WM_CONTEXTMENU) ++current_->context_menus_;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace orvex::app
