#pragma once
// The options dialog's list of bar colours: an owner-drawn list box without data of its own
// (its count is the number of colours, entry i draws colour i), made a drag list so that
// entries can be reordered with an insertion mark, and reordered by keys as list editors do:
// Alt+Up and Alt+Down move the selected entry one place.
#include <windows.h>
// after windows.h, which it builds on
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quenby {

class ColourList {
public:
    // A finished drag: entry `from` is to move to position `to`.
    struct Move {
        int from;
        int to;
    };

    // `move` makes the moves asked for by keys, as after a drop.
    void attach(HWND dialog, int id, std::function<void(Move)> move);
    void detach();
    HWND list() const { return list_; }

    // The count set to the colours' number, the top entry kept, `selection` selected (-1 for
    // none), repainted.
    void rebuild(size_t count, int selection);
    int selection() const;

    void draw(const DRAWITEMSTRUCT& item, const std::vector<uint32_t>& colours) const;

    // The drag-list notification (the registered message); `result` answers it. A drop on a
    // target gives the move to make.
    std::optional<Move> on_drag(const DRAGLISTINFO& info, LRESULT& result);
    int drag_target() const { return drag_target_; }

    static UINT drag_message();

private:
    static LRESULT CALLBACK list_proc(HWND list, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    // The move Alt+`key` asks for, if the selected entry has a place to go.
    std::optional<Move> key_move(WPARAM key) const;
    void end_drag();

    HWND dialog_ = nullptr;
    HWND list_ = nullptr;
    int dragged_ = -1;
    int drag_target_ = -1;
    std::function<void(Move)> move_;
};

}  // namespace quenby
