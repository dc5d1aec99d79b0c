// The options dialog's texts whole at 96, 120, 144 and 192 dpi: every label, every button's and
// check box's text with what the control draws beside it, every drop-down item and the widest
// value of every field.
//
// The program runs at the system's dpi. A copy of the dialog's template whose font has the
// pixel height that the template's 8 points have at another dpi gives the copy the dialog base
// units, and so every control the size, that the dialog has there (the dialog manager lays
// controls out from the font alone). What a control draws besides its text (a button's frame,
// a check box's box, a drop-down's arrow) grows with the dpi as the system scales it.
#include <windows.h>
// after windows.h, which it builds on
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "quenby/analysis/notes.h"
#include "tests/gui/screenshot.h"
#include "tests/quenby/display/options_fixture.h"
#include "tests/quenby/display/screen_picture.h"

namespace quenby::test {
namespace {

using Names = std::vector<std::string>;

constexpr int template_points = 8;

int system_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The options template with its font at `points`.
std::vector<WORD> template_with_points(int points) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDD_SPECTRUM_OPTIONS), MAKEINTRESOURCEW(5));  // RT_DIALOG
    if (!found) return {};
    const void* data = LockResource(LoadResource(module, found));
    const size_t size = SizeofResource(module, found);
    // DLGTEMPLATEEX as words: 13 of fixed fields, then menu, class and title, then the point size.
    std::vector<WORD> words(size / sizeof(WORD) + 1);
    std::memcpy(words.data(), data, size);
    size_t at = 13;
    for (int field = 0; field < 2; ++field) {
        if (words[at] == 0xFFFF)
            at += 2;
        else {
            while (words[at]) ++at;
            ++at;
        }
    }
    while (words[at]) ++at;
    words[at + 1] = WORD(points);
    return words;
}

INT_PTR CALLBACK plain_dialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::wstring class_of(HWND window) {
    wchar_t name[32] = L"";
    GetClassNameW(window, name, 32);
    return name;
}

std::wstring text_of(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

// The size `text` takes in `window`'s font, drawn with `format` into `width` pixels.
SIZE text_size(HWND window, const std::wstring& text, int width, UINT format) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT need{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &need, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return SIZE{need.right, need.bottom};
}

std::vector<HWND> children(HWND dialog) {
    std::vector<HWND> out;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) out.push_back(child);
    return out;
}

// The copy of the dialog as it would be at `dpi`, showing what the real dialog shows.
class DialogAtDpi {
public:
    DialogAtDpi(HWND real, int dpi) : scale_(double(dpi) / system_dpi()) {
        const int height = MulDiv(template_points, dpi, 72);
        int points = MulDiv(height, 72, system_dpi());
        if (MulDiv(points, system_dpi(), 72) != height) return;
        const std::vector<WORD> copy = template_with_points(points);
        if (copy.empty()) return;
        window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), nullptr, plain_dialog, 0);
        if (!window_) return;
        // The controls come in the template's order in both dialogs.
        const std::vector<HWND> from = children(real), to = children(window_);
        if (from.size() != to.size()) return;
        for (size_t i = 0; i < from.size(); ++i) {
            SetWindowTextW(to[i], text_of(from[i]).c_str());
            if (class_of(from[i]) != L"ComboBox") continue;
            const int count = int(SendMessageW(from[i], CB_GETCOUNT, 0, 0));
            for (int item = 0; item < count; ++item) {
                wchar_t text[64] = L"";
                SendMessageW(from[i], CB_GETLBTEXT, WPARAM(item), reinterpret_cast<LPARAM>(text));
                SendMessageW(to[i], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            }
        }
    }
    DialogAtDpi(const DialogAtDpi&) = delete;
    DialogAtDpi& operator=(const DialogAtDpi&) = delete;
    ~DialogAtDpi() {
        if (window_) DestroyWindow(window_);
    }

    HWND window() const { return window_; }
    HWND item(int id) const { return GetDlgItem(window_, id); }
    // Pixels of the system's drawing at 96 dpi, at this dpi.
    int scaled(int pixels) const { return int(pixels * scale_ + 0.5); }
    int scaled_metric(int index) const { return int(GetSystemMetrics(index) * scale_ + 0.5); }

private:
    double scale_;
    HWND window_ = nullptr;
};

std::string cut_line(HWND control, const std::wstring& text, int need, int has) {
    std::ostringstream line;
    line << GetDlgCtrlID(control) << " \"" << narrow(text) << "\": needs " << need << ", has " << has;
    return line.str();
}

// One line per control of the dialog whose text is cut.
Names cut_texts(const DialogAtDpi& d) {
    Names cut;
    for (HWND control : children(d.window())) {
        const std::wstring cls = class_of(control), text = text_of(control);
        RECT client;
        GetClientRect(control, &client);
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        if (cls == L"Static") {
            // As a static draws its text.
            const UINT format = DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
            const SIZE need = text_size(control, text, client.right, format);
            if (need.cx > client.right || need.cy > client.bottom)
                cut.push_back(cut_line(control, text, need.cx, client.right) + " (height " +
                              std::to_string(need.cy) + " of " + std::to_string(client.bottom) + ")");
        } else if (cls == L"Button" && !text.empty()) {
            const LONG type = style & BS_TYPEMASK;
            const SIZE line = text_size(control, text, 0, DT_SINGLELINE);
            int beside = 0;
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
                beside = 2 * d.scaled(4);  // on each side the 2-pixel frame and 2 pixels of space
            else if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)
                beside = d.scaled(13) + d.scaled(4);  // the box and the space after it
            else
                continue;
            if (line.cx + beside > client.right) cut.push_back(cut_line(control, text, line.cx + beside, client.right));
            if (line.cy > client.bottom)
                cut.push_back(cut_line(control, text, line.cy, client.bottom) + " (height)");
        } else if (cls == L"ComboBox") {
            // The selection field: the arrow button, the frame and a pixel of space on each side.
            const int beside = d.scaled_metric(SM_CXVSCROLL) + 2 * d.scaled(3);
            const int count = int(SendMessageW(control, CB_GETCOUNT, 0, 0));
            EXPECT_GT(count, 0) << GetDlgCtrlID(control);
            for (int item = 0; item < count; ++item) {
                wchar_t entry[64] = L"";
                SendMessageW(control, CB_GETLBTEXT, WPARAM(item), reinterpret_cast<LPARAM>(entry));
                const SIZE line = text_size(control, entry, 0, DT_SINGLELINE);
                if (line.cx + beside > client.right)
                    cut.push_back(cut_line(control, entry, line.cx + beside, client.right));
            }
        }
    }
    return cut;
}

// One line per field whose widest value does not fit its text area.
Names cut_values(const DialogAtDpi& d) {
    Names cut;
    auto check = [&](int id, const std::wstring& value) {
        HWND edit = d.item(id);
        RECT area;
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        const int need = text_size(edit, value, 0, DT_SINGLELINE).cx;
        if (need > area.right - area.left) cut.push_back(cut_line(edit, value, need, area.right - area.left));
    };
    for (int note = 0; note <= 141; ++note) {
        const std::string label = label_text(note_label(note));
        check(note <= 129 ? IDC_NOTE_FIRST : IDC_NOTE_LAST, std::wstring(label.begin(), label.end()));
    }
    // The fields that their spinners write, with the widest values of their ranges.
    const struct {
        int spinner;
        std::vector<int> values;
    } fields[] = {
        {IDC_AMPLITUDE_MIN_SPIN, {-80, -10}}, {IDC_AMPLITUDE_MAX_SPIN, {-70, 80}}, {IDC_INTERVAL_SPIN, {500}},
        {IDC_FFT_SIZE_SPIN, {32768}},         {IDC_PITCH_SPIN, {880}},             {IDC_TRANSPOSE_SPIN, {-12}},
        {IDC_HOLD_TIME_SPIN, {60000}},        {IDC_GRAVITY_SPIN, {10000}},
    };
    for (const auto& field : fields) {
        HWND spinner = d.item(field.spinner);
        const HWND edit = reinterpret_cast<HWND>(SendMessageW(spinner, UDM_GETBUDDY, 0, 0));
        for (int value : field.values) {
            SendMessageW(spinner, UDM_SETRANGE32, WPARAM(-100000), LPARAM(100000));
            SendMessageW(spinner, UDM_SETPOS32, 0, LPARAM(value));
            check(GetDlgCtrlID(edit), text_of(edit));
        }
    }
    return cut;
}

class OptionsTextFit : public OptionsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(OptionsTextFit, EveryTextAndValueIsWhole) {
    const int dpi = GetParam();
    const HWND real = open();
    ASSERT_TRUE(real);
    DialogAtDpi d(real, dpi);
    ASSERT_TRUE(d.window()) << "no font size gives " << dpi << " dpi at the system's " << system_dpi();
    EXPECT_EQ(cut_texts(d), Names{}) << dpi << " dpi";
    EXPECT_EQ(cut_values(d), Names{}) << dpi << " dpi";
}

// A picture of the dialog with its frame at the system's dpi, for people (ORVEX_SCREENSHOT_DIR
// names the folder; a temporary folder otherwise), named by the dpi.
TEST_F(OptionsFixture, ScreenshotOfTheDialog) {
    const HWND d = open();
    ASSERT_TRUE(d);
    SendMessageW(GetDlgItem(d, IDC_COLOR_LIST), LB_SETCURSEL, 2, 0);
    UpdateWindow(d);
    pump(100);
    RECT area;
    GetWindowRect(d, &area);
    const std::wstring path = picture_folder() + L"\\quenby_options" + dpi_suffix() + L".png";
    ASSERT_TRUE(save_screen_png(area, path));
    EXPECT_EQ(orvex::test_gui::png_size(path).cy, area.bottom - area.top);
    if (!std::getenv("ORVEX_SCREENSHOT_DIR")) std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Dpi, OptionsTextFit, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace quenby::test
