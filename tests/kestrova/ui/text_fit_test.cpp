// Whole texts on the page and in the editor: every static label's text, measured with the
// dialog's own font and wrapped at the label's width as the label draws it, fits its client
// rectangle; every list column is wide enough for its header text, the Priority column for
// the largest priority, and the megabyte field for the largest limit.
#include <windows.h>
#include <commctrl.h>

#include <sstream>

#include "kestrova/ui/resource.h"
#include "tests/kestrova/ui/page_fixture.h"

namespace kestrova::ui_test {
namespace {

using namespace orvex::test_gui;
using Names = std::vector<std::string>;

// The size `text` takes in `window`'s font when drawn with `format` into a rectangle
// `width` pixels wide.
SIZE text_size(HWND window, const std::wstring& text, int width, UINT format) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT need{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &need, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return SIZE{need.right, need.bottom};
}

// One line per static label of `dialog` whose text does not fit: "ID: needs WxH, has WxH".
Names cut_labels(HWND dialog) {
    Names cut;
    int labels = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        if (lstrcmpiW(cls, L"Static") != 0) continue;
        ++labels;
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        // As a left-aligned static draws its text.
        UINT format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
        RECT client;
        GetClientRect(child, &client);
        SIZE need = text_size(child, to_wide(window_text(child)), client.right, format);
        if (need.cx > client.right || need.cy > client.bottom) {
            std::ostringstream line;
            line << GetDlgCtrlID(child) << " \"" << window_text(child) << "\": needs " << need.cx << "x" << need.cy
                 << ", has " << client.right << "x" << client.bottom;
            cut.push_back(line.str());
        }
    }
    EXPECT_GT(labels, 0) << "no labels measured";
    return cut;
}

// One line per list view column whose header text is cut.
Names cut_columns(HWND list) {
    Names cut;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // The header keeps this margin on either side of a column's text.
    int margin = int(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
    if (margin <= 0) margin = 3 * GetSystemMetrics(SM_CXEDGE);
    const std::vector<std::string> titles = list_columns(list);
    EXPECT_FALSE(titles.empty());
    for (int c = 0; c < int(titles.size()); ++c) {
        RECT r;
        SendMessageW(header, HDM_GETITEMRECT, WPARAM(c), reinterpret_cast<LPARAM>(&r));
        const int need = text_size(header, to_wide(titles[size_t(c)]), 0, DT_SINGLELINE | DT_NOPREFIX).cx + 2 * margin;
        if (need > r.right - r.left) {
            std::ostringstream line;
            line << "column \"" << titles[size_t(c)] << "\": needs " << need << ", has " << r.right - r.left;
            cut.push_back(line.str());
        }
    }
    return cut;
}

TEST_F(KestrovaPage, EveryLabelAndColumnHeaderShowsItsWholeText) {
    store({{pool("Jazz")}, "Auto*", 1, 2, 3});
    open_page();
    EXPECT_EQ(cut_labels(page()), Names{});
    EXPECT_EQ(cut_columns(list()), Names{});
}

TEST_F(KestrovaPage, ThePriorityColumnShowsTheLargestPriorityWhole) {
    store({{pool("Huge", "%album%", 4294967295u)}, "", 0, 0, 0});
    open_page();
    RECT cell{};
    cell.top = 1;  // the first subitem: the priority
    cell.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list(), LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
    // The list view keeps a few pixels on either side of a cell's text.
    constexpr int cell_margin = 6;
    const int text = int(SendMessageW(list(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"4294967295")));
    EXPECT_LE(text + 2 * cell_margin, cell.right - cell.left);
}

TEST_F(KestrovaPage, EveryLabelOfTheEditorShowsItsWholeText) {
    open_page();
    with_editor(IDC_ADD, [](HWND editor) {
        EXPECT_EQ(cut_labels(editor), Names{});
        // The megabyte limit holds 64 bits: its largest value fits the field's text area.
        RECT area;
        SendMessageW(item(editor, IDC_MEGABYTE_LIMIT), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        SIZE need = text_size(item(editor, IDC_MEGABYTE_LIMIT), L"18446744073709551615", 0, DT_SINGLELINE);
        EXPECT_LE(need.cx, area.right - area.left);
        click(editor, IDCANCEL);
    });
}

}  // namespace
}  // namespace kestrova::ui_test
