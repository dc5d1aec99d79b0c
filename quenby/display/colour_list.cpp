/*
 * Lets the user reorder a list box's colours by dragging or with Alt and the up and down arrows.
 * attach turns the dialog's list box into a drag list and subclasses it, so Alt-arrow system keys
 * reach key_move. A keyboard move goes to the stored callback; a drag move is returned from
 * on_drag for the caller to apply. rebuild sets the item count without item data, and draw paints
 * each entry from the caller's colour vector. detach removes the subclass, which holds this
 * object's address.
 */
#include "quenby/display/colour_list.h"

#include <utility>

#include "quenby/display/callback_guard.h"
#include "quenby/display/gdi.h"
#include "quenby/display/options_rules.h"

namespace quenby {

UINT ColourList::drag_message() {
    // Drag-list notifications arrive under this registered message, obtained once on the first
    // call.
    static const UINT message = RegisterWindowMessageW(DRAGLISTMSGSTRING);
    return message;
}

namespace {

constexpr UINT_PTR key_subclass_id = 1;

}  // namespace

void ColourList::attach(HWND dialog, int id, std::function<void(Move)> move) {
    dialog_ = dialog;
    list_ = GetDlgItem(dialog, id);
    // Both -1 means no drag is under way.
    drag_target_ = dragged_ = -1;
    move_ = std::move(move);
    if (!list_) return;
    MakeDragList(list_);
    // The object's address is the subclass reference data that list_proc receives as self.
    SetWindowSubclass(list_, list_proc, key_subclass_id, reinterpret_cast<DWORD_PTR>(this));
}

void ColourList::detach() {
    if (list_) RemoveWindowSubclass(list_, list_proc, key_subclass_id);
    dialog_ = list_ = nullptr;
    drag_target_ = dragged_ = -1;
    move_ = nullptr;
}

LRESULT CALLBACK ColourList::list_proc(HWND list, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    // With Alt held the arrows come as system keys, which the list box leaves alone. The key
    // still goes on to the system, which then takes Alt's release for no menu request.
    if (message == WM_SYSKEYDOWN) {
        auto* colours = reinterpret_cast<ColourList*>(self);
        // The callback runs under guarded, so an exception from the move stops there instead of
        // unwinding through the window procedure.
        if (auto move = colours->key_move(wp); move && colours->move_)
            guarded("colour list", [&] { colours->move_(*move); });
    }
    return DefSubclassProc(list, message, wp, lp);
}

std::optional<ColourList::Move> ColourList::key_move(WPARAM key) const {
    if (key != VK_UP && key != VK_DOWN) return std::nullopt;
    const int from = selection();
    const int to = from + (key == VK_UP ? -1 : 1);
    const int count = int(SendMessageW(list_, LB_GETCOUNT, 0, 0));
    // Up on the first entry or down on the last gives no move: from 0 with VK_UP, to is -1.
    if (from < 0 || to < 0 || to >= count) return std::nullopt;
    return Move{from, to};
}

void ColourList::rebuild(size_t count, int selection) {
    if (!list_) return;
    // Redraw stays off while the count and selection change; one invalidation then repaints the
    // whole list.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    // The top index is read before LB_SETCOUNT and set again after it, keeping the scroll position
    // across the count change.
    const LRESULT top = SendMessageW(list_, LB_GETTOPINDEX, 0, 0);
    SendMessageW(list_, LB_SETCOUNT, count, 0);
    SendMessageW(list_, LB_SETTOPINDEX, WPARAM(top), 0);
    SendMessageW(list_, LB_SETCURSEL, WPARAM(selection), 0);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

int ColourList::selection() const {
    if (!list_) return -1;
    const LRESULT selected = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : int(selected);
}

void ColourList::draw(const DRAWITEMSTRUCT& item, const std::vector<uint32_t>& colours) const {
    // An itemID of -1 names no entry; entries beyond the vector are skipped.
    if (item.itemID == UINT(-1) || item.itemID >= colours.size()) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = GetFocus() == item.hwndItem;
    int back = COLOR_WINDOW, frame = COLOR_WINDOWTEXT;
    // A focused selection takes highlight colours; an unfocused one takes button colours.
    if (selected && focused) {
        back = COLOR_HIGHLIGHT;
        frame = COLOR_HIGHLIGHTTEXT;
    } else if (selected) {
        back = COLOR_BTNFACE;
        frame = COLOR_BTNTEXT;
    }
    RECT r = item.rcItem;
    fill(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, GetSysColor(back));
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &r);
    // Two pixels in comes a frame in the frame colour. One more pixel in, the entry's colour fills
    // the rest, leaving a one-pixel frame.
    InflateRect(&r, -2, -2);
    fill(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, GetSysColor(frame));
    InflateRect(&r, -1, -1);
    fill(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, colours[item.itemID]);
}

std::optional<ColourList::Move> ColourList::on_drag(const DRAGLISTINFO& info, LRESULT& result) {
    result = 0;
    if (info.hWnd != list_) return std::nullopt;
    switch (info.uNotification) {
        case DL_BEGINDRAG: {
            // The entry under the cursor becomes the caret entry and is the one dragged.
            const int item = LBItemFromPt(list_, info.ptCursor, FALSE);
            if (item < 0) return std::nullopt;
            SendMessageW(list_, LB_SETCURSEL, WPARAM(item), 0);
            dragged_ = int(SendMessageW(list_, LB_GETCARETINDEX, 0, 0));
            drag_target_ = -1;
            // TRUE lets the drag begin.
            result = TRUE;
            return std::nullopt;
        }
        case DL_DRAGGING: {
            const int count = int(SendMessageW(list_, LB_GETCOUNT, 0, 0));
            drag_target_ = quenby::drag_target(LBItemFromPt(list_, info.ptCursor, TRUE), dragged_);
            DrawInsert(dialog_, list_, insertion_mark(drag_target_, dragged_, count));
            // A negative target shows the stop cursor.
            result = drag_target_ < 0 ? DL_STOPCURSOR : DL_MOVECURSOR;
            return std::nullopt;
        }
        case DL_DROPPED: {
            std::optional<Move> move;
            // A drop yields a move only when the last DL_DRAGGING found a target.
            if (drag_target_ >= 0 && dragged_ >= 0) move = Move{dragged_, drag_target_};
            end_drag();
            return move;
        }
        case DL_CANCELDRAG: end_drag(); return std::nullopt;
        default: return std::nullopt;
    }
}

void ColourList::end_drag() {
    drag_target_ = -1;
    dragged_ = -1;
    // Index -1 removes the insertion mark.
    if (list_) DrawInsert(dialog_, list_, -1);
}

}  // namespace quenby
