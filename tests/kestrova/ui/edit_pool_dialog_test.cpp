// The pool editor of the real kestrova.dll, opened from its preferences page.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "host/search_filter.h"
#include "kestrova/ui/resource.h"
#include "orvex/core/service_registry.h"
#include "tests/gui/screenshot.h"
#include "tests/kestrova/ui/page_fixture.h"

namespace kestrova::ui_test {
namespace {

using namespace orvex::test_gui;
using Names = std::vector<std::string>;

// The line the test host records for a message box: the "uMessageBox" tag, the text, the caption
// kestrova and a trailing 0, separated by tabs.
std::string box(const std::string& text) { return "uMessageBox\t" + text + "\tkestrova\t0"; }

// All helpers come from the page fixture: store, open_page, with_editor, list, stored, new_records
// and names.
class EditPool : public KestrovaPage {};

TEST_F(EditPool, LoadsEveryFieldAndStoresItBack) {
    Pool rock = pool("Rock", "%artist%", 4);
    rock.sort_expression = "%title%";
    rock.filter_expression = "genre IS rock";
    rock.group_count = 2;
    rock.track_limit = 10;
    rock.minute_limit = 60;
    // The high and low halves give 5 * 4294967296 + 700 = 21474837180, the text the limit field
    // must show.
    rock.megabyte_limit = (uint64_t(5) << 32) | 700;
    rock.weight_by_group_size = true;
    rock.limit_after_sort = true;
    rock.sort_limit_each_group = false;
    rock.exclude_target_tracks = true;
    // Stores the single pool before the page opens, so the editor's fields are filled from the
    // stored record.
    store({{rock}, "", 0, 0, 0});
    open_page();
    with_editor(IDC_EDIT, [](HWND editor) {
        EXPECT_EQ(window_text(editor), "Kestrova pool");
        struct {
            int id;
            const char* text;
        } fields[] = {{IDC_POOL_NAME, "Rock"},
                      {IDC_GROUP_EXPRESSION, "%artist%"},
                      {IDC_SORT_EXPRESSION, "%title%"},
                      {IDC_FILTER_EXPRESSION, "genre IS rock"},
                      {IDC_PRIORITY, "4"},
                      {IDC_GROUP_COUNT, "2"},
                      {IDC_TRACK_LIMIT, "10"},
                      {IDC_MINUTE_LIMIT, "60"},
                      {IDC_MEGABYTE_LIMIT, "21474837180"}};
        for (auto& f : fields) EXPECT_EQ(text_of(editor, f.id), f.text) << f.id;
        EXPECT_TRUE(checked(editor, IDC_WEIGHT_BY_GROUP_SIZE));
        EXPECT_TRUE(checked(editor, IDC_LIMIT_AFTER_SORT));
        EXPECT_FALSE(checked(editor, IDC_SORT_LIMIT_EACH_GROUP));
        EXPECT_TRUE(checked(editor, IDC_EXCLUDE_TARGET_TRACKS));

        // Changes a mix of checkboxes and numbers, and clears the track limit, before OK.
        check(editor, IDC_WEIGHT_BY_GROUP_SIZE, false);
        check(editor, IDC_SORT_LIMIT_EACH_GROUP, true);
        type(editor, IDC_GROUP_COUNT, "3");
        type(editor, IDC_MEGABYTE_LIMIT, "4096");
        type(editor, IDC_TRACK_LIMIT, "");
        click(editor, IDOK);
    });
    // The list row shows the name, priority, group expression and group count, separated by tabs,
    // so the new group count 3 is visible before apply.
    EXPECT_EQ(list_rows(list()), Names{"Rock\t4\t%artist%\t3"});
    // The stored record is read only after apply, so the edited values must have been written
    // through the page.
    instance_->apply();
    Pool got = stored().pools.at(0);
    EXPECT_EQ(got.megabyte_limit, 4096u);
    // An emptied number field is stored as 0.
    EXPECT_EQ(got.track_limit, 0u) << "empty counts as 0";
    EXPECT_EQ(got.group_count, 3u);
    EXPECT_FALSE(got.weight_by_group_size);
    EXPECT_TRUE(got.sort_limit_each_group);
    EXPECT_TRUE(got.limit_after_sort);
    EXPECT_TRUE(got.exclude_target_tracks);
    EXPECT_EQ(got.filter_expression, "genre IS rock");
    EXPECT_EQ(got.sort_expression, "%title%");
}

TEST_F(EditPool, ANewPoolStartsWithTheDefaults) {
    open_page();
    with_editor(IDC_ADD, [](HWND editor) {
        EXPECT_EQ(text_of(editor, IDC_POOL_NAME), "");
        EXPECT_EQ(text_of(editor, IDC_GROUP_COUNT), "1");
        EXPECT_EQ(text_of(editor, IDC_PRIORITY), "0");
        EXPECT_TRUE(checked(editor, IDC_SORT_LIMIT_EACH_GROUP));
        EXPECT_FALSE(checked(editor, IDC_WEIGHT_BY_GROUP_SIZE));
        type(editor, IDC_GROUP_EXPRESSION, "%album%");
        // 99999999999 is above the 32-bit maximum 4294967295, so the stored priority becomes 0,
        // not a truncated value.
        type(editor, IDC_PRIORITY, "99999999999");
        click(editor, IDOK);
    });
    instance_->apply();
    ASSERT_EQ(stored().pools.size(), 1u);
    EXPECT_EQ(stored().pools[0].name, "") << "an empty name is a name";
    EXPECT_EQ(stored().pools[0].priority, 0u) << "too large for 32 bits";
    // A second pool with the empty name is a duplicate.
    with_editor(IDC_ADD, [this](HWND editor) {
        type(editor, IDC_GROUP_EXPRESSION, "%album%");
        new_records();
        click(editor, IDOK);
        EXPECT_EQ(new_records(), Names{box("A pool with this name already exists.")});
        click(editor, IDCANCEL);
    });
    EXPECT_EQ(names(), Names{""});
}

// Limits of 2^32 MB and more are kept by the stored record; the editor shows them whole, an
// OK without changes keeps them exactly, and typed past the 64-bit range a limit counts as 0
// (no limit), as every other number field does past its range.
TEST_F(EditPool, TheMegabyteLimitTakesTheWhole64BitRange) {
    // Values on both sides of 2^32 and the 64-bit maximum, each shown in full and kept exactly by
    // an unchanged OK.
    const uint64_t stored_limits[] = {4294967295u, uint64_t(1) << 32, 5000000000u, UINT64_MAX};
    for (uint64_t limit : stored_limits) {
        Pool big = pool("Big");
        big.megabyte_limit = limit;
        store({{big}, "", 0, 0, 0});
        open_page();
        with_editor(IDC_EDIT, [limit](HWND editor) {
            EXPECT_EQ(text_of(editor, IDC_MEGABYTE_LIMIT), std::to_string(limit));
            click(editor, IDOK);
        });
        instance_->apply();
        EXPECT_EQ(stored().pools.at(0).megabyte_limit, limit);
        // Closes the page between runs so the next open reads the freshly stored record.
        leave_page();
    }
    struct Typed {
        const char* text;
        uint64_t stored;
    } typed[] = {{"18446744073709551615", UINT64_MAX},
                 {"5000000000", 5000000000u},
                 {"18446744073709551616", 0},
                 {"99999999999999999999999", 0}};
    for (const Typed& t : typed) {
        store({{pool("Big")}, "", 0, 0, 0});
        open_page();
        with_editor(IDC_EDIT, [&t](HWND editor) {
            type(editor, IDC_MEGABYTE_LIMIT, t.text);
            click(editor, IDOK);
        });
        instance_->apply();
        EXPECT_EQ(stored().pools.at(0).megabyte_limit, t.stored) << t.text;
        leave_page();
    }
}

// Edit controls take 30 000 characters (Wine) or 32 767 (Windows) unless told otherwise.
TEST_F(EditPool, ScriptBoxesTakeAPasteLongerThan30000Characters) {
    // Appends the word until the text exceeds 33000 characters, above both default edit limits.
    auto long_text = [](std::string text, const char* word) {
        while (text.size() <= 33000) text += word;
        return text;
    };
    const std::string group = long_text("%album%", " %genre%");
    const std::string filter = long_text("title HAS", " words");
    const std::string sort = long_text("%tracknumber%", " %title%");
    open_page();
    with_editor(IDC_ADD, [&](HWND editor) {
        paste(editor, IDC_GROUP_EXPRESSION, group);
        paste(editor, IDC_FILTER_EXPRESSION, filter);
        paste(editor, IDC_SORT_EXPRESSION, sort);
        // GetWindowTextLengthW counts UTF-16 units. The texts are ASCII, so the count equals the
        // byte length of the std::string when nothing was cut off.
        EXPECT_EQ(size_t(GetWindowTextLengthW(item(editor, IDC_GROUP_EXPRESSION))), group.size());
        EXPECT_EQ(size_t(GetWindowTextLengthW(item(editor, IDC_FILTER_EXPRESSION))), filter.size());
        EXPECT_EQ(size_t(GetWindowTextLengthW(item(editor, IDC_SORT_EXPRESSION))), sort.size());
        click(editor, IDOK);
    });
    instance_->apply();
    ASSERT_EQ(stored().pools.size(), 1u);
    const Pool got = stored().pools[0];
    // EXPECT_TRUE on == keeps a failure from printing some 33000 characters; only the stored size
    // is shown.
    EXPECT_TRUE(got.group_expression == group) << got.group_expression.size() << " bytes stored";
    EXPECT_TRUE(got.filter_expression == filter) << got.filter_expression.size() << " bytes stored";
    EXPECT_TRUE(got.sort_expression == sort) << got.sort_expression.size() << " bytes stored";
}

// Typing takes digits only, a paste takes any text: the field shows it and it counts as 0.
TEST_F(EditPool, APastedNonDigitMakesANumberZero) {
    Pool p = pool("Pasted", "%album%", 7);
    p.megabyte_limit = 9;
    store({{p}, "", 0, 0, 0});
    open_page();
    with_editor(IDC_EDIT, [](HWND editor) {
        // Typing "5x" leaves "5", because the field rejects typed non-digits. The paste that
        // follows puts "5x" in anyway.
        type(editor, IDC_PRIORITY, "5x");
        EXPECT_EQ(text_of(editor, IDC_PRIORITY), "5");
        paste(editor, IDC_PRIORITY, "5x");
        paste(editor, IDC_MEGABYTE_LIMIT, "1 000");
        EXPECT_EQ(text_of(editor, IDC_PRIORITY), "5x");
        EXPECT_EQ(text_of(editor, IDC_MEGABYTE_LIMIT), "1 000");
        click(editor, IDOK);
    });
    instance_->apply();
    EXPECT_EQ(stored().pools.at(0).priority, 0u);
    // Both pasted texts contain a non-digit, so both fields are stored as 0 even though they start
    // with digits.
    EXPECT_EQ(stored().pools.at(0).megabyte_limit, 0u);
}

// The group expression is empty and the filter is invalid. The first OK reports only the empty
// group and focuses that field; the filter is reported after the group is filled.
TEST_F(EditPool, ChecksRunInOrderAndFocusTheOffendingField) {
    store({{pool("Jazz")}, "", 0, 0, 0});
    open_page();
    Names rows = list_rows(list());
    new_records();
    with_editor(IDC_ADD, [this](HWND editor) {
        type(editor, IDC_POOL_NAME, "New");
        type(editor, IDC_FILTER_EXPRESSION, "genre IS (");
        click(editor, IDOK);
        EXPECT_EQ(new_records(), Names{box("The group expression cannot be empty.")});
        EXPECT_EQ(GetFocus(), GetDlgItem(editor, IDC_GROUP_EXPRESSION));

        // A single space is enough to pass the empty check.
        type(editor, IDC_GROUP_EXPRESSION, " ");  // spaces are text
        click(editor, IDOK);
        EXPECT_EQ(new_records(), Names{box("Invalid filter expression.")});
        EXPECT_EQ(GetFocus(), GetDlgItem(editor, IDC_FILTER_EXPRESSION));
        click(editor, IDCANCEL);
    });
    // After Cancel the rows are unchanged and the page is not marked changed.
    EXPECT_EQ(list_rows(list()), rows);
    EXPECT_FALSE(changed());
}

TEST_F(EditPool, AnEmptyFilterNeverAsksTheFilterService) {
    // A second filter service makes every lookup fail, so any consultation would refuse.
    host_->registry().add(orvex::search_filter_manager::class_guid, [] { return nullptr; });
    open_page();
    new_records();
    with_editor(IDC_ADD, [this](HWND editor) {
        type(editor, IDC_POOL_NAME, "Valid looking");
        type(editor, IDC_GROUP_EXPRESSION, "%album%");
        type(editor, IDC_FILTER_EXPRESSION, "ALL");
        click(editor, IDOK);
        // The nonempty filter "ALL" reaches the refusing service and is rejected. The empty filter
        // that follows must be accepted without consulting it.
        EXPECT_EQ(new_records(), Names{box("Invalid filter expression.")}) << "the service is consulted for text";
        type(editor, IDC_FILTER_EXPRESSION, "");
        click(editor, IDOK);
    });
    EXPECT_TRUE(new_records().empty());
    EXPECT_EQ(names(), Names{"Valid looking"});
}

TEST_F(EditPool, RenameToAnExistingNameIsRefusedEveryTime) {
    Pool rock = pool("Rock", "%artist%", 5);
    Pool jazz = pool("Jazz", "%album%", 2);
    store({{jazz, rock}, "", 0, 0, 0});
    open_page();
    Names rows = list_rows(list());
    list_set_selected(list(), 1, true);
    new_records();
    // Renaming Rock to Jazz is refused each time OK is clicked, with the same message and the
    // focus back on the name.
    with_editor(IDC_EDIT, [this](HWND editor) {
        type(editor, IDC_POOL_NAME, "Jazz");
        type(editor, IDC_PRIORITY, "8");
        for (int attempt = 0; attempt < 2; ++attempt) {
            click(editor, IDOK);
            EXPECT_EQ(new_records(), Names{box("A pool with this name already exists.")}) << attempt;
            EXPECT_EQ(GetFocus(), GetDlgItem(editor, IDC_POOL_NAME)) << attempt;
        }
        click(editor, IDCANCEL);
    });
    EXPECT_EQ(list_rows(list()), rows) << "both pools unchanged";

    // Only the letter case of its own name: accepted.
    list_set_selected(list(), 1, true);
    // A rename that changes only the letter case of its own name is not a duplicate. The row shows
    // ROCK with priority 5 kept, and the group count is 1 because pool() left it at its default.
    with_editor(IDC_EDIT, [](HWND editor) {
        type(editor, IDC_POOL_NAME, "ROCK");
        click(editor, IDOK);
    });
    EXPECT_EQ(list_rows(list()), (Names{"Jazz\t2\t%album%\t1", "ROCK\t5\t%artist%\t1"}));
}

TEST_F(EditPool, EnterIsOkAndEscIsCancel) {
    store({{pool("Jazz")}, "", 0, 0, 0});
    open_page();
    with_editor(IDC_ADD, [](HWND editor) {
        type(editor, IDC_GROUP_EXPRESSION, "%album%");
        type(editor, IDC_POOL_NAME, "Keyed");
        // Enter acts as OK and adds the new pool after Jazz. The Escape below acts as Cancel, so
        // the rename to Other is dropped.
        press_key(editor, VK_RETURN);
    });
    EXPECT_EQ(names(), (Names{"Jazz", "Keyed"}));
    with_editor(IDC_EDIT, [](HWND editor) {
        type(editor, IDC_POOL_NAME, "Other");
        press_key(editor, VK_ESCAPE);
    });
    EXPECT_EQ(names(), (Names{"Jazz", "Keyed"}));
}

TEST_F(EditPool, ControlsFollowTheTemplateInTabOrder) {
    open_page();
    with_editor(IDC_ADD, [](HWND editor) {
        const int tab_order[] = {IDC_POOL_NAME,
                                 IDC_GROUP_EXPRESSION,
                                 IDC_WEIGHT_BY_GROUP_SIZE,
                                 IDC_GROUP_COUNT,
                                 IDC_FILTER_EXPRESSION,
                                 IDC_EXCLUDE_TARGET_TRACKS,
                                 IDC_TRACK_LIMIT,
                                 IDC_MINUTE_LIMIT,
                                 IDC_MEGABYTE_LIMIT,
                                 IDC_LIMIT_AFTER_SORT,
                                 IDC_SORT_EXPRESSION,
                                 IDC_SORT_LIMIT_EACH_GROUP,
                                 IDC_PRIORITY,
                                 IDOK,
                                 IDCANCEL};
        for (size_t i = 0; i < std::size(tab_order); ++i) {
            HWND next = GetNextDlgTabItem(editor, GetDlgItem(editor, tab_order[i]), FALSE);
            // The modulo wraps IDCANCEL back to IDC_POOL_NAME, so the tab order must form a closed
            // cycle.
            EXPECT_EQ(next, GetDlgItem(editor, tab_order[(i + 1) % std::size(tab_order)])) << tab_order[i];
        }
        struct {
            int id;
            RECT units;
        } places[] = {{IDC_POOL_NAME, {44, 11, 224, 12}},
                      {IDC_GROUP_EXPRESSION, {10, 41, 258, 54}},
                      {IDC_WEIGHT_BY_GROUP_SIZE, {10, 100, 252, 12}},
                      {IDC_GROUP_COUNT, {108, 115, 32, 12}},
                      {IDC_FILTER_EXPRESSION, {11, 148, 257, 54}},
                      {IDC_EXCLUDE_TARGET_TRACKS, {11, 209, 154, 8}},
                      {IDC_TRACK_LIMIT, {384, 41, 90, 12}},
                      {IDC_MINUTE_LIMIT, {384, 58, 90, 12}},
                      {IDC_MEGABYTE_LIMIT, {384, 74, 90, 12}},
                      {IDC_LIMIT_AFTER_SORT, {286, 92, 72, 10}},
                      {IDC_SORT_EXPRESSION, {284, 148, 256, 54}},
                      {IDC_SORT_LIMIT_EACH_GROUP, {284, 208, 86, 10}},
                      {IDC_PRIORITY, {40, 233, 32, 12}},
                      {IDOK, {441, 233, 51, 14}},
                      {IDCANCEL, {496, 233, 50, 14}},
                      {IDC_NAME_LABEL, {5, 13, 36, 8}},
                      {IDC_TRACK_LIMIT_LABEL, {287, 44, 95, 8}},
                      {IDC_MINUTE_LIMIT_LABEL, {287, 60, 95, 8}},
                      {IDC_MEGABYTE_LIMIT_LABEL, {287, 76, 95, 8}},
                      {IDC_GROUP_COUNT_LABEL, {10, 117, 93, 8}},
                      {IDC_PRIORITY_LABEL, {9, 235, 29, 8}}};
        for (auto& p : places) {
            // Each expected rectangle is given in dialog units, and placement reports it next to
            // the control's actual position, both in pixels.
            Placement at = placement(editor, p.id, p.units);
            EXPECT_TRUE(EqualRect(&at.actual, &at.expected))
                << p.id << ": " << rect_text(at.actual) << " instead of " << rect_text(at.expected);
        }
        // The client area must equal 552 by 254 dialog units converted through MapDialogRect.
        RECT client, size{0, 0, 552, 254};
        GetClientRect(editor, &client);
        MapDialogRect(editor, &size);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        // The editor must be a popup window with a caption and a system menu.
        EXPECT_EQ(GetWindowLongW(editor, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | WS_POPUP),
                  LONG(WS_CAPTION | WS_SYSMENU | WS_POPUP));
        click(editor, IDCANCEL);
    });
}

// Pictures of the page and the editor for people (ORVEX_SCREENSHOT_DIR names the folder;
// a temporary folder otherwise): each is written, decodes, and has its window's size.
TEST_F(EditPool, Screenshots) {
    // A playlist named "Auto radio" matches the stored pattern "Auto*", so the page has a match to
    // show.
    host_->playlists().create_playlist("Auto radio", 10, orvex::infinite32);
    Pool jazz = pool("Jazz evening", "%album%", 3);
    jazz.filter_expression = "genre IS jazz";
    jazz.sort_expression = "%tracknumber%";
    jazz.track_limit = 12;
    jazz.minute_limit = 60;
    store({{pool("Classical", "%album%", 1), pool("Electronic", "%artist%", 2), jazz, pool("Rock", "%album%", 4)},
           "Auto*",
           5,
           0,
           2});
    open_page();
    // The frame is first shrunk, then sized with AdjustWindowRectEx so that its client area
    // exactly holds the page.
    SetWindowPos(frame_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    RECT page_rect;
    GetWindowRect(page(), &page_rect);
    RECT frame_rect{0, 0, page_rect.right - page_rect.left, page_rect.bottom - page_rect.top};
    AdjustWindowRectEx(&frame_rect, DWORD(GetWindowLongW(frame_, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(frame_, GWL_EXSTYLE)));
    SetWindowPos(frame_, HWND_TOP, 40, 40, frame_rect.right - frame_rect.left, frame_rect.bottom - frame_rect.top, 0);
    list_set_selected(list(), 2, true);
    // Pumping messages for a while lets the page finish painting before it is captured.
    pump(300);
    const char* dir = std::getenv("ORVEX_SCREENSHOT_DIR");
    // Without the environment variable, the pictures go to the temporary profile folder.
    std::wstring folder = to_wide(dir ? dir : profile_.path());
    std::wstring page_png = folder + L"\\kestrova_preferences_page.png";
    ASSERT_TRUE(save_png(page(), page_png));
    RECT client;
    GetClientRect(page(), &client);
    SIZE size = png_size(page_png);
    // Each saved PNG must decode and match its window's client width and height.
    EXPECT_EQ(size.cx, client.right);
    EXPECT_EQ(size.cy, client.bottom);

    std::wstring editor_png = folder + L"\\kestrova_edit_pool.png";
    with_editor(IDC_EDIT, [&](HWND editor) {
        pump(300);
        EXPECT_TRUE(save_png(editor, editor_png));
        RECT r;
        GetClientRect(editor, &r);
        SIZE s = png_size(editor_png);
        EXPECT_EQ(s.cx, r.right);
        EXPECT_EQ(s.cy, r.bottom);
        click(editor, IDCANCEL);
    });
}

}  // namespace
}  // namespace kestrova::ui_test
