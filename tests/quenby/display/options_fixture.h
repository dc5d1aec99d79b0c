#pragma once
// The options dialog of a live view in the stand-in host: the view placed in a visible
// parent, its dialog opened by a middle click, and helpers that act on the dialog's controls
// with the messages a user's clicks and keys cause.
#include <windows.h>
// after windows.h, which it builds on
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvex/core/modeless_dialogs.h"
#include "quenby/display/options_dialog.h"
#include "quenby/display/resource.h"
#include "quenby/settings/config_file.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/display/config_files.h"
#include "tests/quenby/display/view_fixture.h"

namespace quenby::test {

// Answers the pop-up menus tracked while it lives, one answer per menu (the item's text, "+N"
// for N presses of Down from where the menu's selection stands, or empty to dismiss the
// menu), from a thread timer that runs inside the menu's own loop. A menu is answered on the
// second tick that sees it, once it has settled on the item it opens on.
// Before each answer `observe` runs, so a test sees the state each menu opened on.
class MenuAnswers {
public:
    explicit MenuAnswers(std::vector<std::wstring> answers, std::function<void()> observe = {})
        : answers_(std::move(answers)), observe_(std::move(observe)) {
        current = this;
        timer_ = SetTimer(nullptr, 0, 30, &MenuAnswers::tick);
    }
    MenuAnswers(const MenuAnswers&) = delete;
    MenuAnswers& operator=(const MenuAnswers&) = delete;
    ~MenuAnswers() {
        KillTimer(nullptr, timer_);
        current = nullptr;
    }

    // The items of every menu answered: "text" with " [checked]" or "----" for a separator.
    std::vector<std::vector<std::wstring>> menus;
    size_t answered() const { return next_; }

private:
    static constexpr UINT mn_gethmenu = 0x01E1;

    static BOOL CALLBACK find_menu(HWND window, LPARAM out) {
        wchar_t name[16];
        if (IsWindowVisible(window) && GetClassNameW(window, name, 16) && std::wstring(name) == L"#32768") {
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        }
        return TRUE;
    }
    static void press(HWND window, WPARAM key) {
        PostMessageW(window, WM_KEYDOWN, key, 1);
        PostMessageW(window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current) current->answer();
    }

    void answer() {
        HWND window = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), find_menu, reinterpret_cast<LPARAM>(&window));
        if (!window) return;
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, mn_gethmenu, 0, 0));
        if (menu != seen_) {
            seen_ = menu;
            return;
        }
        seen_ = nullptr;
        if (next_ >= answers_.size()) {
            EndMenu();
            return;
        }
        if (observe_) observe_();
        const std::wstring& wanted = answers_[next_++];
        const bool relative = wanted.size() > 1 && wanted[0] == L'+';
        std::vector<std::wstring> items;
        int downs = -1, selectable = 0;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[128] = L"";
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = 128;
            GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
            if (info.fType & MFT_SEPARATOR) {
                items.push_back(L"----");
                continue;
            }
            items.push_back(std::wstring(text) + (info.fState & MFS_CHECKED ? L" [checked]" : L"") +
                            (info.fState & MFS_HILITE ? L" [highlighted]" : L""));
            if (downs < 0 && wanted == text) downs = selectable;
            ++selectable;
        }
        menus.push_back(items);
        if (relative) {
            for (int i = std::stoi(wanted.substr(1)); i > 0; --i) press(window, VK_DOWN);
            press(window, VK_RETURN);
            return;
        }
        if (downs < 0) {
            EndMenu();
            return;
        }
        press(window, VK_HOME);
        for (int i = 0; i < downs; ++i) press(window, VK_DOWN);
        press(window, VK_RETURN);
    }

    static inline MenuAnswers* current = nullptr;
    std::vector<std::wstring> answers_;
    std::function<void()> observe_;
    size_t next_ = 0;
    HMENU seen_ = nullptr;
    UINT_PTR timer_ = 0;
};

class OptionsFixture : public ViewFixture {
protected:
    static constexpr int view_width = 900, view_height = 300;
    // Written into the back buffer outside the bars; only a new layout paints over it.
    static constexpr COLORREF marker = 0x00123456;

    void SetUp() override {
        ViewFixture::SetUp();
        view = std::make_unique<SpectrumWindow>(view_host);
        view->create(parent());
        place(view->window(), view_width, view_height);
        before_open = settings_blob(view->settings());
    }

    void TearDown() override {
        if (view && view->window()) DestroyWindow(view->window());
        view.reset();
        ViewFixture::TearDown();
    }

    // The dialog once with what its tests use: a menu, the drag list's insertion mark and a
    // list long enough to scroll. The seam is on, so no real file dialog opens.
    void warm_up_view(SpectrumWindow& first) override {
        first.open_options();
        const HWND d = first.options().window();
        {
            // An item chosen by keys; the save dialog that follows answers as cancelled.
            MenuAnswers choose({L"&Export..."});
            SendMessageW(GetDlgItem(d, IDC_SETTINGS), BM_CLICK, 0, 0);
        }
        const HWND list = GetDlgItem(d, IDC_COLOR_LIST);
        RECT r;
        SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
        POINT pt{r.left + 2, r.top + 2};
        ClientToScreen(list, &pt);
        const UINT drag = RegisterWindowMessageW(DRAGLISTMSGSTRING);
        for (UINT what : {UINT(DL_BEGINDRAG), UINT(DL_DRAGGING), UINT(DL_CANCELDRAG)}) {
            DRAGLISTINFO info{what, list, pt};
            SendMessageW(d, drag, 0, reinterpret_cast<LPARAM>(&info));
            pt.y -= 2 * (r.bottom - r.top);
        }
        first.settings().bar_colors->resize(255);
        first.settings().bar_color_count = 255;
        first.options().refresh_controls();
        UpdateWindow(d);
        pump(20);
        first.options().close();
    }

    // Opens the dialog as a user does: a middle click on the view.
    HWND open() {
        SendMessageW(view->window(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(100, 100));
        pump(20);
        return dialog();
    }
    HWND dialog() const { return view->options().window(); }
    // The dialogs registered with the host's modeless-dialog manager.
    const std::vector<HWND>& modeless() { return host().modeless_dialogs().dialogs(); }
    HWND item(int id) const { return GetDlgItem(dialog(), id); }

    void click(int id) { SendMessageW(item(id), BM_CLICK, 0, 0); }
    // What a click on a push button tells the dialog, without the button's own mouse handling.
    void command(int id) {
        SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item(id)));
    }
    // One click on the upper or lower arrow of a spinner.
    void spin(int id, bool up, int times = 1) {
        RECT r;
        GetClientRect(item(id), &r);
        const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
        for (int i = 0; i < times; ++i) {
            SendMessageW(item(id), WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(item(id), WM_LBUTTONUP, 0, at);
        }
    }
    // Replaces an edit's text, with the notifications typing causes.
    void type(int id, const wchar_t* text) { SetWindowTextW(item(id), text); }
    void select(int id, int index) {
        SendMessageW(item(id), CB_SETCURSEL, WPARAM(index), 0);
        SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item(id)));
    }
    std::wstring text(int id) const {
        wchar_t buffer[256] = L"";
        GetWindowTextW(item(id), buffer, 256);
        return buffer;
    }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    bool checked(int id) const { return IsDlgButtonChecked(dialog(), id) == BST_CHECKED; }
    int spinner_position(int id) const { return int(SendMessageW(item(id), UDM_GETPOS32, 0, 0)); }
    std::pair<int, int> spinner_range(int id) const {
        int low = 0, high = 0;
        SendMessageW(item(id), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        return {low, high};
    }
    // Moves the mouse onto the middle of a shown note's bar.
    void hover(int note) {
        const Geometry& g = view->renderer().geometry();
        const int x = g.left + (note - settings().note_first) * g.bar_width + g.bar_width / 2;
        SendMessageW(view->window(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 100));
    }
    std::wstring tooltip_text() const {
        wchar_t buffer[64] = L"";
        TOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = view->window();
        info.uId = reinterpret_cast<UINT_PTR>(view->window());
        info.lpszText = buffer;
        SendMessageW(view->tooltip(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
        return buffer;
    }
    int list_count() const { return int(SendMessageW(item(IDC_COLOR_LIST), LB_GETCOUNT, 0, 0)); }
    int list_selection() const { return int(SendMessageW(item(IDC_COLOR_LIST), LB_GETCURSEL, 0, 0)); }

    std::vector<uint8_t> blob() const { return settings_blob(view->settings()); }
    const SpectrumSettings& settings() const { return view->settings(); }
    // Loads preset 1 changed by `change`, as a file or a preset would be loaded.
    void load(const std::function<void(SpectrumSettings&)>& change) {
        SpectrumSettings changed{};
        load_preset(changed, 1);
        change(changed);
        changed.bar_color_count = uint8_t(changed.bar_colors->size());
        const std::vector<uint8_t> bytes = settings_blob(changed);
        orvex::stream_reader_memory reader(bytes.data(), bytes.size());
        view->load_settings(reader);
    }

    // The marker goes into a corner of the back buffer that only layout paints.
    void set_marker() {
        ASSERT_TRUE(view->back_buffer());
        const Surface& back = view->back_buffer();
        SetPixel(back.dc(), back.width() - 1, 0, marker);
        ASSERT_EQ(GetPixel(back.dc(), back.width() - 1, 0), marker);
    }
    bool relaid_out() const {
        const Surface& back = view->back_buffer();
        return back && GetPixel(back.dc(), back.width() - 1, 0) != marker;
    }
    // The back buffer's picture after the repaint a change asked for.
    COLORREF view_pixel(int x, int y) {
        UpdateWindow(view->window());
        return view->back_buffer() ? GetPixel(view->back_buffer().dc(), x, y) : CLR_INVALID;
    }
    // What the user sees of a control.
    static COLORREF screen_pixel_of(HWND window, int x, int y) {
        UpdateWindow(window);
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return c;
    }

    std::vector<std::string> seam_records() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < shared_seam_record_count(); ++i) out.push_back(shared_seam_record(i));
        return out;
    }

    FakeViewHost view_host;
    std::unique_ptr<SpectrumWindow> view;
    std::vector<uint8_t> before_open;
    TempFiles files;
};

}  // namespace quenby::test
