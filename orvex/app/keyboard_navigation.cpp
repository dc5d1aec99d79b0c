/*
 * Gives top-level frame windows dialog-style keyboard handling: Tab and Shift+Tab cycle tab stops,
 * Ctrl+Tab and F6 cycle panes, Enter presses a focused push button, and the Apps key or Shift+F10
 * opens a context menu. add_frame subclasses a frame and keeps a Frame entry whose panes callback
 * is asked afresh on every use, so panes created later are included. frame_procedure records the
 * focus when the frame is deactivated and gives it back on WM_SETFOCUS, and it drops the entry on
 * WM_NCDESTROY. filter sees messages before dispatch and answers true for the ones it consumed.
 */
#include "orvex/app/keyboard_navigation.h"

#include <commctrl.h>

#include <algorithm>

namespace orvex::app {

namespace {

// The same id is used to install and to remove the subclass, which keeps it apart from other
// subclasses of the same window.
constexpr UINT_PTR subclass_id = 0x4E415600;  // "NAV"

// A null window never counts as inside, so a frame with no focus matches nothing.
bool within(HWND outer, HWND window) { return window && (window == outer || IsChild(outer, window)); }

// "#32770" is the system dialog class; 16 characters are enough to hold it, and longer class names
// are cut off and fail to match.
bool is_dialog(HWND window) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    return lstrcmpW(name, L"#32770") == 0;
}

bool usable(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }

// GetKeyState sets the high bit while the key is down, which makes the SHORT negative.
bool held(int vk) { return GetKeyState(vk) < 0; }

// The tab stops inside `parent`, in z-order: controls with WS_TABSTOP, and those inside
// windows that hold controls of their own (WS_EX_CONTROLPARENT). A pane counts as one stop
// when nothing inside it is one.
void collect_stops(HWND parent, const std::vector<KeyboardNavigation::Pane>& panes, std::vector<HWND>& stops) {
    // Children are visited in z-order, which gives the order of the tab stops; hidden or disabled
    // children and everything inside them are skipped.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!usable(child)) continue;
        const bool pane = std::any_of(panes.begin(), panes.end(), [&](const auto& p) { return p.window == child; });
        const size_t before = stops.size();
        if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) stops.push_back(child);
        else if (pane || (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) collect_stops(child, panes, stops);
        // A pane with no stop inside it adds itself once, so it can still be reached; a pane
        // holding two tab-stop buttons adds only the buttons.
        if (pane && stops.size() == before) stops.push_back(child);
    }
}

// Passing no panes here means nested panes count only through their own controls; a pane with no
// stops at all is its own target.
HWND first_stop_in(HWND pane) {
    std::vector<HWND> stops;
    collect_stops(pane, {}, stops);
    return stops.empty() ? pane : stops.front();
}

}  // namespace

// Frames that were destroyed already removed their subclass and their entry on WM_NCDESTROY, so
// only live frames are left here.
KeyboardNavigation::~KeyboardNavigation() {
    for (Frame& frame : frames_) RemoveWindowSubclass(frame.window, frame_procedure, subclass_id);
}

void KeyboardNavigation::add_frame(HWND frame, Panes panes) {
    frames_.push_back(Frame{frame, std::move(panes), nullptr});
    // this is stored as the subclass data, so the object must outlive the frame or be destroyed
    // first, which removes the subclass.
    SetWindowSubclass(frame, frame_procedure, subclass_id, reinterpret_cast<DWORD_PTR>(this));
}

// GA_ROOT maps a message from any child control to its top-level window, which is how a key sent
// to a control finds its frame.
KeyboardNavigation::Frame* KeyboardNavigation::frame_of(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    for (Frame& frame : frames_)
        if (frame.window == root) return &frame;
    return nullptr;
}

LRESULT CALLBACK KeyboardNavigation::frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                     DWORD_PTR self_data) {
    auto* self = reinterpret_cast<KeyboardNavigation*>(self_data);
    auto found = std::find_if(self->frames_.begin(), self->frames_.end(), [&](const Frame& f) { return f.window == window; });
    if (found != self->frames_.end()) {
        switch (message) {
            case WM_ACTIVATE:
                // Leaving: remember where the focus was, to give it back on return.
                if (LOWORD(wparam) == WA_INACTIVE && within(window, GetFocus()) && GetFocus() != window)
                    found->last_focus = GetFocus();
                break;
            case WM_SETFOCUS:
                // Returns 0 without DefSubclassProc, so the default handling cannot move the focus
                // after it was placed here; a stale or hidden last_focus falls back to
                // first_focus.
                if (within(window, found->last_focus) && found->last_focus != window && usable(found->last_focus))
                    SetFocus(found->last_focus);
                else
                    self->first_focus(*found);
                return 0;
            case WM_NCDESTROY:
                // found is invalid after erase, so the case only breaks; DefSubclassProc needs
                // nothing from the entry.
                RemoveWindowSubclass(window, frame_procedure, subclass_id);
                self->frames_.erase(found);
                break;
            default:
                break;
        }
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

bool KeyboardNavigation::filter(const MSG& msg) {
    switch (msg.message) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
            // A click moves the focus into the clicked pane, but the message is never consumed and
            // still reaches its window.
            if (Frame* frame = frame_of(msg.hwnd)) click(*frame, msg.hwnd);
            return false;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Only the release of the key that opened a context menu is swallowed, and only once;
            // other key-ups pass.
            if (swallow_release_ && msg.wParam == swallow_release_) {
                swallow_release_ = 0;
                return true;
            }
            return false;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            break;
        default:
            return false;
    }
    if (!msg.hwnd) return false;
    // The Apps key counts only without Alt, and F10 only with Shift.
    const bool menu_key = (msg.wParam == VK_APPS && !held(VK_MENU)) || (msg.wParam == VK_F10 && held(VK_SHIFT));
    // Inside a dialog the menu key is left to the dialog's own handling.
    if (menu_key && !is_dialog(GetAncestor(msg.hwnd, GA_ROOT))) {
        swallow_release_ = UINT(msg.wParam);
        // Bit 30 of lParam is set for auto-repeat, so holding the key sends one WM_CONTEXTMENU;
        // the (-1, -1) position marks it as coming from the keyboard.
        if (!(msg.lParam & (1 << 30))) SendMessageW(msg.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(msg.hwnd), MAKELPARAM(-1, -1));
        return true;
    }
    Frame* frame = frame_of(msg.hwnd);
    // Only WM_KEYDOWN goes on to key; a WM_SYSKEYDOWN is handled here only as a menu key.
    return frame && msg.message == WM_KEYDOWN && key(*frame, msg);
}

bool KeyboardNavigation::key(Frame& frame, const MSG& msg) {
    const bool shift = held(VK_SHIFT), control = held(VK_CONTROL);
    MSG asked = msg;
    // The focused control reports which keys it handles; DLGC_WANTMESSAGE means it takes this key
    // itself, so navigation stays out.
    const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&asked));
    if (code & DLGC_WANTMESSAGE) return false;
    switch (msg.wParam) {
        case VK_TAB:
            if (control) {
                next_pane(frame, shift);
                return true;
            }
            // A control that wants Tab (for example a multi-line edit) keeps it; Ctrl+Tab above
            // still switches panes.
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
            tab(frame, shift);
            return true;
        case VK_F6:
            if (control) return false;
            next_pane(frame, shift);
            return true;
        case VK_RETURN:
            // Enter clicks only a push button that has the focus, and only without Ctrl or Shift.
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) || control || shift) return false;
            SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
            return true;
        default:
            return false;
    }
}

// With stops A, B, C and the focus in B, forward gives (1 + 1) % 3 = 2, which is C, and backward
// gives (1 + 2) % 3 = 0, which is A; with the focus in none of them, forward goes to A and
// backward to C.
void KeyboardNavigation::tab(Frame& frame, bool backwards) {
    std::vector<HWND> stops;
    collect_stops(frame.window, frame.panes(), stops);
    if (stops.empty()) return;
    HWND focus = GetFocus();
    // The test is whether the stop contains the focus, so the focus on a child of a pane that
    // counts as a single stop still finds that pane.
    auto at = std::find_if(stops.begin(), stops.end(), [&](HWND stop) { return within(stop, focus); });
    size_t next = 0;
    if (at == stops.end()) next = backwards ? stops.size() - 1 : 0;
    else next = (size_t(at - stops.begin()) + (backwards ? stops.size() - 1 : 1)) % stops.size();
    HWND target = stops[next];
    // A stop that is a pane is entered through focus_pane, so its own focus hook runs first.
    for (const Pane& pane : frame.panes())
        if (pane.window == target) return focus_pane(pane);
    SetFocus(target);
}

void KeyboardNavigation::next_pane(Frame& frame, bool backwards) {
    std::vector<Pane> panes = frame.panes();
    // Hidden or disabled panes are left out of the cycle, so F6 never lands on one.
    panes.erase(std::remove_if(panes.begin(), panes.end(), [](const Pane& p) { return !usable(p.window); }), panes.end());
    if (panes.empty()) return;
    HWND focus = GetFocus();
    auto at = std::find_if(panes.begin(), panes.end(), [&](const Pane& p) { return within(p.window, focus); });
    size_t next = 0;
    if (at == panes.end()) next = backwards ? panes.size() - 1 : 0;
    else next = (size_t(at - panes.begin()) + (backwards ? panes.size() - 1 : 1)) % panes.size();
    focus_pane(panes[next]);
}

void KeyboardNavigation::focus_pane(const Pane& pane) {
    // The hook runs first; SetFocus is used only when the focus is still outside the pane
    // afterwards.
    if (pane.focus) pane.focus();
    // A pane that did nothing with the request still gets the focus.
    if (!within(pane.window, GetFocus())) SetFocus(first_stop_in(pane.window));
}

void KeyboardNavigation::first_focus(Frame& frame) {
    std::vector<Pane> panes = frame.panes();
    const Pane* best = nullptr;
    for (const Pane& pane : panes)
        if (usable(pane.window) && (!best || pane.priority > best->priority)) best = &pane;
    if (best) return focus_pane(*best);
    std::vector<HWND> stops;
    collect_stops(frame.window, panes, stops);
    // Used only when no pane is usable: the first tab stop in z-order takes the focus.
    if (!stops.empty()) SetFocus(stops.front());
}

void KeyboardNavigation::click(Frame& frame, HWND target) {
    HWND focus = GetFocus();
    for (const Pane& pane : frame.panes()) {
        if (!within(pane.window, target)) continue;
        // Focus already inside the clicked pane is left where it is, so a click does not reset it
        // to the first stop.
        if (!within(pane.window, focus)) focus_pane(pane);
        return;
    }
}

}  // namespace orvex::app
