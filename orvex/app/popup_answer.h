#pragma once
// `popup answer TEXT|cancel`: the next pop-up menu the process tracks (or the one up now)
// is printed, one line per item ("<identifier> <text>" with " [default]", " [grey]",
// " [checked]", " [popup]" marks; "0 ---- [separator]"), and answered: the item with that
// text is chosen as a user would with the keyboard (Home, Down ..., Enter), or the menu is
// cancelled. Menus run their own modal loop; while one is being answered the script holds.
// A text that names no item, or a greyed item, cancels the menu and fails the run.
#include <windows.h>

#include <functional>
#include <string>

namespace orvex::app {

class PopupAnswer {
public:
    using Output = std::function<void(const std::string&)>;
    explicit PopupAnswer(Output out) : out_(std::move(out)) {}

    // `text` empty: cancel. Answers now when a menu is up.
    void arm(const std::string& text, bool cancel);
    // For the script: true while the next command must wait. Answers an armed menu that
    // has come up. Throws std::runtime_error for an item it cannot choose.
    bool hold();

private:
    static HWND open_menu();
    void answer(HWND menu_window);

    Output out_;
    bool armed_ = false;
    bool cancel_ = false;
    std::string text_;
    HWND answering_ = nullptr;
    std::string error_;
};

}  // namespace orvex::app
