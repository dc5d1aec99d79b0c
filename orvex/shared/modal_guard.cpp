/*
 * Keeps a stack of the modal dialogs on screen, with one entry for each live ModalScope. A CBT
 * hook on the current thread fills in each entry's window when it is first activated. The guard
 * functions read this stack: a new dialog is allowed only while it is empty, and the innermost
 * caught window is the one brought forward.
 */
#include "orvex/shared/modal_guard.h"

#include <vector>

#include "orvex/shared/seam.h"

namespace orvex::shared {

namespace {

struct ModalState {
    std::vector<HWND> open;  // innermost last; null until the dialog is activated
    HHOOK hook = nullptr;
};

ModalState& modal_state() {
    static ModalState state;
    return state;
}

LRESULT CALLBACK catch_activation(int code, WPARAM wp, LPARAM lp) {
    ModalState& s = modal_state();
    // Only a still-empty innermost entry takes the activated window (wp of HCBT_ACTIVATE), so
    // later activations do not replace it.
    if (code == HCBT_ACTIVATE && !s.open.empty() && !s.open.back()) s.open.back() = reinterpret_cast<HWND>(wp);
    return CallNextHookEx(s.hook, code, wp, lp);
}

}  // namespace

ModalScope::ModalScope() {
    ModalState& s = modal_state();
    // The first scope installs the hook and nested scopes share it; the last one to close removes
    // it.
    if (s.open.empty()) s.hook = SetWindowsHookExW(WH_CBT, catch_activation, nullptr, GetCurrentThreadId());
    s.open.push_back(nullptr);
}

ModalScope::~ModalScope() {
    ModalState& s = modal_state();
    s.open.pop_back();
    if (s.open.empty() && s.hook) {
        UnhookWindowsHookEx(s.hook);
        s.hook = nullptr;
    }
}

}  // namespace orvex::shared

using orvex::shared::seam;

bool ModalDialog_CanCreateNew() {
    if (seam().enabled) {
        orvex::shared::seam_record("ModalDialog_CanCreateNew");
        return seam().can_create_new;
    }
    return orvex::shared::modal_state().open.empty();
}

void ModalDialog_PokeExisting() {
    if (seam().enabled) {
        orvex::shared::seam_record("ModalDialog_PokeExisting");
        return;
    }
    const auto& open = orvex::shared::modal_state().open;
    // Nothing is done when the innermost window has not been caught yet or has already been
    // destroyed.
    if (open.empty() || !open.back() || !IsWindow(open.back())) return;
    HWND dialog = open.back();
    if (IsIconic(dialog)) ShowWindow(dialog, SW_RESTORE);
    SetForegroundWindow(dialog);
    BringWindowToTop(dialog);
    FlashWindow(dialog, TRUE);
}
