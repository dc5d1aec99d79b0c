// The preferences page of the real kestrova.dll, driven as a user would.
#include <windows.h>
#include <commctrl.h>

#include "kestrova/ui/resource.h"
#include "tests/kestrova/ui/page_fixture.h"

namespace kestrova::ui_test {
namespace {

using namespace orvex::test_gui;
using Names = std::vector<std::string>;

// The three threshold edits, which the page enables and disables together.
constexpr int threshold_fields[] = {IDC_MAX_ITEMS, IDC_MAX_MINUTES, IDC_MAX_REMAINING};

void expect_thresholds_enabled(HWND page, bool on) {
    // The control id is streamed on failure so the failing field can be identified.
    for (int id : threshold_fields) EXPECT_EQ(enabled(page, id), on) << "field " << id;
}

// Fills in the editor and presses OK.
void fill_and_ok(HWND editor, const std::string& name, const std::string& group = "%album%") {
    type(editor, IDC_POOL_NAME, name);
    type(editor, IDC_GROUP_EXPRESSION, group);
    // OK checks the name first; on a duplicate the editor stays open, as
    // AddKeepsNamesUniqueByteForByteAndSorted shows.
    click(editor, IDOK);
}

// With nothing stored, only Add is usable: Edit, Remove and patterns need a selected row, and the
// thresholds need pattern text. Focus starts on the list.
TEST_F(KestrovaPage, EmptyPageHasNothingToEditAndNothingChanged) {
    open_page();
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(enabled(page(), IDC_ADD));
    EXPECT_FALSE(enabled(page(), IDC_EDIT));
    EXPECT_FALSE(enabled(page(), IDC_REMOVE));
    EXPECT_FALSE(enabled(page(), IDC_PATTERNS));
    expect_thresholds_enabled(page(), false);
    EXPECT_FALSE(changed());
    EXPECT_EQ(GetFocus(), list());
}

TEST_F(KestrovaPage, OpensOnTheStoredSettingsWithTheFirstRowSelected) {
    // The playlists exist before the page opens, so the patterns combo lists them by name, in
    // creation order.
    host_->playlists().create_playlist("Auto radio", 10, orvex::infinite32);
    host_->playlists().create_playlist("Mix", 3, orvex::infinite32);
    Pool rock = pool("Rock", "%artist%", 7);
    rock.group_count = 3;
    // max_minutes is -1 to show how a negative stored value is displayed.
    store({{pool("Jazz"), rock}, "Auto*", 5, -1, 2});
    open_page();
    // Each row holds name, priority, group expression and group count; Jazz keeps the defaults of
    // pool().
    EXPECT_EQ(list_rows(list()), (Names{"Jazz\t1\t%album%\t1", "Rock\t7\t%artist%\t3"}));
    EXPECT_EQ(selection(), std::vector<int>{0});
    EXPECT_EQ(text_of(page(), IDC_PATTERNS), "Auto*");
    EXPECT_EQ(combo_items(page(), IDC_PATTERNS), (Names{"Auto radio", "Mix"}));
    EXPECT_EQ(text_of(page(), IDC_MAX_ITEMS), "5");
    // -1 stored as a 32-bit signed value has the bit pattern of 4294967295.
    EXPECT_EQ(text_of(page(), IDC_MAX_MINUTES), "4294967295");  // stored signed, shown unsigned
    EXPECT_EQ(text_of(page(), IDC_MAX_REMAINING), "2");
    EXPECT_TRUE(enabled(page(), IDC_EDIT));
    expect_thresholds_enabled(page(), true);
    EXPECT_FALSE(changed());
}

TEST_F(KestrovaPage, ListsPrioritiesAndGroupCountsAsUnsignedNumbers) {
    // Values on both sides of 2^31 show whether the list formats them as signed: 2147483648 would
    // otherwise appear negative.
    Pool big = pool("Big", "%album%", 4294967295u);
    big.group_count = 2147483648u;
    store({{big, pool("Middle", "%artist%", 2147483648u), pool("Small", "%album%", 2147483647u)}, "", 0, 0, 0});
    open_page();
    const Names rows{"Big\t4294967295\t%album%\t2147483648", "Middle\t2147483648\t%artist%\t1",
                     "Small\t2147483647\t%album%\t1"};
    EXPECT_EQ(list_rows(list()), rows);
    // Refilled after an edit, the list shows them the same way.
    with_editor(IDC_EDIT, [](HWND editor) { click(editor, IDOK); });
    EXPECT_EQ(list_rows(list()), rows);
}

TEST_F(KestrovaPage, PatternTextSwitchesTheThresholdFieldsAndTheState) {
    store({{pool("Beta")}, "", 0, 0, 0});
    open_page();
    EXPECT_TRUE(enabled(page(), IDC_PATTERNS));
    expect_thresholds_enabled(page(), false);

    // The callback count is taken here, so the check below sees only calls caused by typing.
    int calls = callback_->calls;
    type(page(), IDC_PATTERNS, "A");
    expect_thresholds_enabled(page(), true);
    EXPECT_TRUE(changed());
    EXPECT_GT(callback_->calls, calls);

    // Clearing the field returns to the stored empty text; the changed state is a comparison with
    // what is stored, so it turns off again.
    type(page(), IDC_PATTERNS, "");
    expect_thresholds_enabled(page(), false);
    EXPECT_FALSE(changed()) << "typed back to the stored text";
}

TEST_F(KestrovaPage, TypingThePatternBackToItsStoredValueIsUnchanged) {
    store({{pool("Beta")}, "Auto*", 3, 0, 0});
    open_page();
    type(page(), IDC_PATTERNS, "Auto*;Mix");
    EXPECT_TRUE(changed());
    type(page(), IDC_PATTERNS, "Auto*");
    EXPECT_FALSE(changed());
}

TEST_F(KestrovaPage, PickingAPlaylistReplacesThePatternText) {
    host_->playlists().create_playlist("Auto radio", 10, orvex::infinite32);
    host_->playlists().create_playlist("Party", 5, orvex::infinite32);
    store({{pool("Beta")}, "Old*;Other?", 0, 0, 0});
    open_page();
    // Index 1 is "Party", the second playlist created.
    select_combo(page(), IDC_PATTERNS, 1);
    EXPECT_TRUE(changed());
    // Leaving without Apply drops the pick, so the second opening starts from "Old*;Other?" again
    // and has to pick again.
    leave_page();
    // Only Apply stores it; picking then applying stores exactly the playlist's name.
    open_page();
    select_combo(page(), IDC_PATTERNS, 1);
    instance_->apply();
    // The pick replaces the whole field rather than appending to the existing patterns.
    EXPECT_EQ(stored().patterns, "Party");
    EXPECT_FALSE(changed());
}

TEST_F(KestrovaPage, NoSelectionDisablesEditRemoveAndPatternsButNotTheThresholds) {
    store({{pool("Beta"), pool("Gamma")}, "Auto*", 0, 0, 0});
    open_page();
    expect_thresholds_enabled(page(), true);
    // Without a selected row, Edit, Remove and patterns are disabled, while the thresholds follow
    // the pattern text "Auto*" and stay enabled.
    list_clear_selection(list());
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(enabled(page(), IDC_EDIT));
    EXPECT_FALSE(enabled(page(), IDC_REMOVE));
    EXPECT_FALSE(enabled(page(), IDC_PATTERNS));
    expect_thresholds_enabled(page(), true);
    list_set_selected(list(), 1, true);
    EXPECT_TRUE(enabled(page(), IDC_EDIT));
    EXPECT_TRUE(enabled(page(), IDC_PATTERNS));
}

TEST_F(KestrovaPage, RemoveAsksAndSelectsTheRowBefore) {
    store({{pool("A"), pool("B"), pool("C"), pool("D"), pool("E")}, "", 0, 0, 0});
    open_page();
    new_records();

    // No keeps everything.
    shared_seam_answer_message_box(IDNO);
    click(page(), IDC_REMOVE);
    // The record carries the box's text and caption and the flags value the page passed.
    EXPECT_EQ(new_records(), (Names{"uMessageBox\tAre you sure?\tDelete pool\t4"}));
    EXPECT_EQ(names(), (Names{"A", "B", "C", "D", "E"}));
    EXPECT_FALSE(changed());

    struct Case {
        int row;
        Names after;
        int selected;
    } cases[] = {{0, {"B", "C", "D", "E"}, 0}, {3, {"B", "C", "D"}, 2}};
    for (const Case& c : cases) {
        list_set_selected(list(), c.row, true);
        shared_seam_answer_message_box(IDYES);
        click(page(), IDC_REMOVE);
        EXPECT_EQ(names(), c.after) << "row " << c.row;
        EXPECT_EQ(selection(), std::vector<int>{c.selected}) << "row " << c.row;
        EXPECT_TRUE(changed());
    }
    // Removals stay on the page until Apply, so the component still holds all five pools.
    EXPECT_TRUE(stored().pools.size() == 5) << "nothing stored before Apply";
    instance_->apply();
    Names stored_names;
    for (const Pool& p : stored().pools) stored_names.push_back(p.name);
    EXPECT_EQ(stored_names, (Names{"B", "C", "D"}));
}

TEST_F(KestrovaPage, AddKeepsNamesUniqueByteForByteAndSorted) {
    store({{pool("Beta"), pool("gamma")}, "", 0, 0, 0});
    open_page();
    new_records();
    with_editor(IDC_ADD, [](HWND editor) { fill_and_ok(editor, "alpha"); });
    // Sorting ignores case here: "alpha" comes before "Beta" and "gamma".
    EXPECT_EQ(names(), (Names{"alpha", "Beta", "gamma"}));
    EXPECT_EQ(selection(), std::vector<int>{0});
    EXPECT_TRUE(changed());

    with_editor(IDC_ADD, [this](HWND editor) {
        fill_and_ok(editor, "alpha");
        // The duplicate is refused with a box and the editor stays open with focus on the name, so
        // the action can go on inside it.
        EXPECT_EQ(new_records(), (Names{"uMessageBox\tA pool with this name already exists.\tkestrova\t0"}));
        EXPECT_EQ(GetFocus(), GetDlgItem(editor, IDC_POOL_NAME));
        type(editor, IDC_POOL_NAME, "ALPHA");
        click(editor, IDOK);
    });
    Names got = names();
    ASSERT_EQ(got.size(), 4u);
    // Names differing only in case are both kept; their order relative to each other is not fixed,
    // so either order passes.
    EXPECT_TRUE((got[0] == "alpha" && got[1] == "ALPHA") || (got[0] == "ALPHA" && got[1] == "alpha"))
        << got[0] << got[1];
    EXPECT_EQ(got[2], "Beta");
    EXPECT_EQ(got[3], "gamma");
    // The newly added pool becomes the selected row.
    EXPECT_EQ(names()[size_t(selection().at(0))], "ALPHA");
}

TEST_F(KestrovaPage, EditAndOkWithoutChangesMarksThePageChanged) {
    store({{pool("Jazz"), pool("Rock")}, "", 0, 0, 0});
    open_page();
    Names rows = list_rows(list());
    with_editor(IDC_EDIT, [](HWND editor) {
        EXPECT_EQ(text_of(editor, IDC_POOL_NAME), "Jazz");
        click(editor, IDOK);
    });
    EXPECT_EQ(list_rows(list()), rows);
    // OK in the editor marks the page changed even when nothing in the pool differs.
    EXPECT_TRUE(changed());
    instance_->apply();
    // Unlike typed text, a pool list edited back to what is stored still counts as changed.
    shared_seam_answer_message_box(IDYES);
    // Removes the selected Jazz row; adding Jazz back with the stored priority 1 gives rows equal
    // to what is stored, yet the page still reports a change.
    click(page(), IDC_REMOVE);
    with_editor(IDC_ADD, [](HWND editor) {
        // Priority is typed explicitly so the new pool matches the stored Jazz.
        type(editor, IDC_PRIORITY, "1");
        fill_and_ok(editor, "Jazz");
    });
    EXPECT_EQ(list_rows(list()), rows);
    EXPECT_TRUE(changed());
}

TEST_F(KestrovaPage, CancelLeavesTheListAndStateAsTheyWere) {
    store({{pool("Jazz"), pool("Rock")}, "", 0, 0, 0});
    open_page();
    Names rows = list_rows(list());
    with_editor(IDC_EDIT, [](HWND editor) {
        type(editor, IDC_POOL_NAME, "Blues");
        // Cancel discards the typed name, and the list and changed state stay as they were.
        click(editor, IDCANCEL);
    });
    EXPECT_EQ(list_rows(list()), rows);
    EXPECT_FALSE(changed());
}

TEST_F(KestrovaPage, DoubleClickOnALabelEditsThatRowOnly) {
    store({{pool("Jazz"), pool("Rock")}, "", 0, 0, 0});
    open_page();
    {
        // The watcher is scoped to the first double-click; the find_window check after the second
        // one then shows whether any editor opened.
        WhenShown editor("Kestrova pool", [](HWND dialog) {
            EXPECT_EQ(text_of(dialog, IDC_POOL_NAME), "Rock");
            click(dialog, IDCANCEL);
        });
        // The label point of row 1 is on Rock, so only Rock's editor may open.
        list_double_click(list(), list_label_point(list(), 1));
    }
    // Below the last row nothing opens.
    RECT client;
    GetClientRect(list(), &client);
    // Four pixels above the bottom of the client area, below both rows.
    list_double_click(list(), POINT{client.right / 2, client.bottom - 4});
    EXPECT_EQ(find_window("Kestrova pool"), nullptr);
}

TEST_F(KestrovaPage, ThresholdFieldsTakeDigitsAndCountBadTextAsZero) {
    store({{pool("Beta")}, "Auto*", 0, 0, 0});
    open_page();
    // "12x" is typed key by key, and the field drops the x.
    type(page(), IDC_MAX_ITEMS, "12x");
    EXPECT_EQ(text_of(page(), IDC_MAX_ITEMS), "12") << "the field accepts digits only";
    // 99999999999 does not fit in 32 bits and is stored as 0; 4294967295 fits unsigned and reads
    // back through int_of as -1.
    type(page(), IDC_MAX_MINUTES, "99999999999");
    type(page(), IDC_MAX_REMAINING, "4294967295");
    EXPECT_TRUE(changed());
    instance_->apply();
    Stored s = stored();
    EXPECT_EQ(s.max_items, 12);
    EXPECT_EQ(s.max_minutes, 0) << "too large for 32 bits";
    EXPECT_EQ(s.max_remaining, -1) << "stored signed";
    // An empty field counts as 0, which differs from the applied 12 and so counts as a change.
    type(page(), IDC_MAX_ITEMS, "");
    EXPECT_TRUE(changed());
    instance_->apply();
    EXPECT_EQ(stored().max_items, 0);
    // A paste is not filtered: the field shows the text and counts it as 0.
    paste(page(), IDC_MAX_REMAINING, "3a");
    EXPECT_EQ(text_of(page(), IDC_MAX_REMAINING), "3a");
    instance_->apply();
    EXPECT_EQ(stored().max_remaining, 0);
}

TEST_F(KestrovaPage, ApplyWritesEverythingAndLeavingWithoutApplyWritesNothing) {
    store({{pool("Jazz")}, "Auto*", 1, 2, 3});
    // The edits cover every stored field, so both halves of the test check all of them.
    auto edit_everything = [this] {
        with_editor(IDC_ADD, [](HWND editor) {
            type(editor, IDC_POOL_NAME, "Blues");
            type(editor, IDC_GROUP_EXPRESSION, "%artist%");
            type(editor, IDC_PRIORITY, "9");
            click(editor, IDOK);
        });
        type(page(), IDC_PATTERNS, "Mix;Auto*");
        type(page(), IDC_MAX_ITEMS, "10");
        type(page(), IDC_MAX_MINUTES, "20");
        type(page(), IDC_MAX_REMAINING, "30");
    };
    open_page();
    edit_everything();
    // Leaving without Apply must write nothing; stored still holds the settings from store().
    leave_page();
    Stored untouched = stored();
    ASSERT_EQ(untouched.pools.size(), 1u);
    EXPECT_EQ(untouched.patterns, "Auto*");
    EXPECT_EQ(untouched.max_items, 1);

    open_page();
    edit_everything();
    EXPECT_TRUE(changed());
    instance_->apply();
    EXPECT_FALSE(changed());
    Stored s = stored();
    ASSERT_EQ(s.pools.size(), 2u);
    // Blues is sorted before Jazz.
    EXPECT_EQ(s.pools[0].name, "Blues");
    EXPECT_EQ(s.pools[0].group_expression, "%artist%");
    EXPECT_EQ(s.pools[0].priority, 9u);
    EXPECT_EQ(s.pools[1].name, "Jazz");
    EXPECT_EQ(s.patterns, "Mix;Auto*");
    EXPECT_EQ(s.max_items, 10);
    EXPECT_EQ(s.max_minutes, 20);
    EXPECT_EQ(s.max_remaining, 30);
    // Reopened, the page starts from what was applied.
    leave_page();
    open_page();
    EXPECT_EQ(names(), (Names{"Blues", "Jazz"}));
    EXPECT_EQ(text_of(page(), IDC_PATTERNS), "Mix;Auto*");
    EXPECT_FALSE(changed());
}

TEST_F(KestrovaPage, KeyboardFollowsTheTabOrder) {
    store({{pool("Beta")}, "Auto*", 0, 0, 0});
    open_page();
    const int order[] = {IDC_POOL_LIST, IDC_ADD,       IDC_EDIT,        IDC_REMOVE,
                         IDC_PATTERNS,  IDC_MAX_ITEMS, IDC_MAX_MINUTES, IDC_MAX_REMAINING};
    HWND at = GetDlgItem(page(), order[0]);
    for (size_t i = 1; i < std::size(order); ++i) {
        // Each step starts from the control that was expected, so one mismatch is reported once
        // instead of shifting every later comparison.
        at = GetNextDlgTabItem(page(), at, FALSE);
        HWND want = GetDlgItem(page(), order[i]);
        // The combo box's tab stop is the combo itself; its edit field is inside it.
        EXPECT_EQ(at, want) << "after control " << order[i - 1];
        at = want;
    }
}

TEST_F(KestrovaPage, ControlsSitWhereTheTemplatePlacesThem) {
    open_page();
    struct Place {
        int id;
        RECT units;  // x, y, width, height in dialog units
        const char* text;
    } places[] = {
        {IDC_POOL_LIST, {11, 10, 319, 124}, ""},
        {IDC_ADD, {11, 139, 50, 14}, "&Add ..."},
        {IDC_EDIT, {64, 139, 50, 14}, "&Edit ..."},
        {IDC_REMOVE, {117, 139, 50, 14}, "&Remove ..."},
        {IDC_AUTOADD_GROUP, {11, 158, 319, 123}, "Autoadd"},
        {IDC_PATTERNS_LABEL, {17, 172, 70, 36}, "Playlist patterns\n(wildcards: * and ?,\npattern separator: ;)"},
        {IDC_MAX_ITEMS_LABEL, {17, 212, 210, 16}, "Add, when the playlist has X items or less (0 = off)"},
        {IDC_MAX_ITEMS, {230, 210, 32, 12}, nullptr},
        {IDC_MAX_MINUTES_LABEL, {17, 230, 210, 16}, "Add, when the playlist duration is X minutes or less (0 = off)"},
        {IDC_MAX_MINUTES, {230, 228, 32, 12}, nullptr},
        {IDC_MAX_REMAINING_LABEL,
         {17, 249, 210, 28},
         "Add, when the playback position is X items or less from the end (0 = off; only, if playback order differs "
         "from random or shuffle)"},
        {IDC_MAX_REMAINING, {230, 247, 32, 12}, nullptr},
    };
    for (const Place& p : places) {
        // placement converts the template's dialog units to pixels through the page and reads the
        // control's actual rectangle.
        Placement at = placement(page(), p.id, p.units);
        EXPECT_TRUE(EqualRect(&at.actual, &at.expected))
            << p.id << ": " << rect_text(at.actual) << " instead of " << rect_text(at.expected);
        HWND control = item(page(), p.id);
        // The edit fields have no fixed text, so only position is checked for them.
        if (p.text) {
            EXPECT_EQ(window_text(control), p.text) << p.id;
        }
    }
    // The list view's columns, in dialog units through the page's mapping.
    EXPECT_EQ(list_columns(list()), (Names{"Name", "Priority", "Group", "Group count"}));
    // Column widths in dialog units, converted below the same way the page converts them.
    const int widths[] = {100, 50, 100, 50};
    for (int c = 0; c < 4; ++c) {
        RECT units{0, 0, widths[c], 0};
        // MapDialogRect converts through the page's dialog font, so the expected pixel widths
        // follow that font.
        MapDialogRect(page(), &units);
        EXPECT_EQ(SendMessageW(list(), LVM_GETCOLUMNWIDTH, WPARAM(c), 0), units.right) << c;
    }
    DWORD ex = DWORD(SendMessageW(list(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(ex & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
    LONG style = GetWindowLongW(list(), GWL_STYLE);
    EXPECT_EQ(style & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER),
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER);
}

TEST_F(KestrovaPage, AReleaseWhileTheWindowLivesCutsTheWindowOff) {
    store({{pool("Beta")}, "", 0, 0, 0});
    open_page();
    HWND window = page();
    instance_.release();  // the host lets go before destroying the window
    // Either the window is gone or its DWLP_USER no longer points at the released instance.
    EXPECT_FALSE(IsWindow(window) && GetWindowLongPtrW(window, DWLP_USER) != 0)
        << "the window still reaches the freed instance";
    if (IsWindow(window)) {
        // A command after the release must not reach the freed instance; the window is then
        // destroyed here, because leave_page needs instance_.
        SendMessageW(window, WM_COMMAND, IDC_ADD, 0);
        DestroyWindow(window);
    }
    // Cleared so nothing after this test uses the stale handle; TearDown skips leave_page because
    // instance_ is already released.
    page_window_ = nullptr;
}

TEST_F(KestrovaPage, OpeningAndLeaving100TimesLeaksNothing) {
    host_->playlists().create_playlist("Auto radio", 10, orvex::infinite32);
    store({{pool("Beta"), pool("Gamma")}, "Auto*", 1, 2, 3});
    open_page();
    leave_page();
    // The baseline is taken after one full cycle, so whatever the first opening creates once is
    // not counted.
    const DWORD user_before = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const DWORD gdi_before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 100; ++i) {
        open_page();
        // Typing exercises the change tracking on every pass; nothing is applied, so the stored
        // patterns stay "Auto*".
        type(page(), IDC_PATTERNS, "Auto*;x");
        leave_page();
    }
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user_before);
    // User objects must match exactly, while the GDI count may grow by at most two.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi_before + 2);
    EXPECT_EQ(stored().patterns, "Auto*");
}

}  // namespace
}  // namespace kestrova::ui_test
