// The options dialog driven by real window messages, with the view it edits live beside it.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "quenby/analysis/notes.h"
#include "tests/quenby/display/options_fixture.h"

namespace quenby::test {
namespace {

using OptionsDialogTest = OptionsFixture;

std::vector<uint8_t> preset(int n) {
    auto blob = preset_blob(n);
    return {blob.begin(), blob.end()};
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This process's options dialogs only: other test programs may have theirs open.
int count_dialogs() {
    int count = 0;
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, nullptr, L"Spectrum Options"))) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == GetCurrentProcessId()) ++count;
    }
    return count;
}

TEST_F(OptionsDialogTest, OpensOncePerViewWithEveryControlFromTheSettings) {
    const HWND d = open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(GetWindow(d, GW_OWNER), GetAncestor(view->window(), GA_ROOT));
    EXPECT_TRUE(GetWindowLongPtrW(d, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_EQ(modeless(), std::vector<HWND>{d});
    EXPECT_EQ(GetFocus(), item(IDOK));
    // A second middle click only brings the open dialog forward.
    SetActiveWindow(parent());
    EXPECT_EQ(open(), d);
    EXPECT_EQ(count_dialogs(), 1);
    EXPECT_EQ(GetActiveWindow(), d);
    EXPECT_EQ(modeless().size(), 1u);

    // Preset 1, control by control.
    const struct {
        int id;
        const wchar_t* text;
    } texts[] = {
        {IDC_NOTE_FIRST, L"A1"},
        {IDC_NOTE_LAST, L"C9"},
        {IDC_AMPLITUDE_MIN, L"-60"},
        {IDC_AMPLITUDE_MAX, L"0"},
        {IDC_CHANNELS, L"All Channels"},
        {IDC_INTERVAL, L"25"},
        {IDC_FFT_SIZE, L"8,192"},
        {IDC_PITCH, L"440"},
        {IDC_TRANSPOSE, L"0"},
        {IDC_HOLD_TIME, L"500"},
        {IDC_GRAVITY, L"50"},
        {IDC_FONT, L"Tahoma"},
    };
    for (const auto& t : texts) EXPECT_EQ(text(t.id), t.text) << "control " << t.id;
    for (int id = IDC_LEFT_LABELS; id <= IDC_USE_PEAK_COLOR; ++id)
        EXPECT_EQ(checked(id), settings().has(4u << (id - IDC_LEFT_LABELS))) << "check box " << id;
    EXPECT_EQ(SendMessageW(item(IDC_EDGE), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(item(IDC_EDGE), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(item(IDC_BAR_STYLE), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(item(IDC_BAR_STYLE), CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(list_count(), 6);
    EXPECT_EQ(list_selection(), -1);
    EXPECT_FALSE(enabled(IDC_REVERT));
    EXPECT_FALSE(enabled(IDC_FONT));  // no custom font
    EXPECT_FALSE(enabled(IDC_WHITE_KEY_COLOR));
    EXPECT_TRUE(enabled(IDC_BLACK_KEY_COLOR));
    EXPECT_FALSE(enabled(IDC_PEAK_COLOR));
    EXPECT_TRUE(enabled(IDC_HOLD_TIME));
    // Only the typed edits take typing.
    for (int id : {IDC_NOTE_FIRST, IDC_NOTE_LAST, IDC_AMPLITUDE_MIN, IDC_AMPLITUDE_MAX, IDC_FFT_SIZE})
        EXPECT_TRUE(GetWindowLongPtrW(item(id), GWL_STYLE) & ES_READONLY) << id;
    for (int id : {IDC_INTERVAL, IDC_PITCH, IDC_HOLD_TIME, IDC_GRAVITY})
        EXPECT_TRUE(GetWindowLongPtrW(item(id), GWL_STYLE) & ES_NUMBER) << id;
    // The spinners' fixed ranges.
    EXPECT_EQ(spinner_range(IDC_HOLD_TIME_SPIN), std::make_pair(0, 60000));
    EXPECT_EQ(spinner_range(IDC_GRAVITY_SPIN), std::make_pair(0, 10000));
    EXPECT_EQ(spinner_range(IDC_INTERVAL_SPIN), std::make_pair(10, 500));
    EXPECT_EQ(spinner_range(IDC_FFT_SIZE_SPIN), std::make_pair(1024, 32768));
    EXPECT_EQ(spinner_range(IDC_PITCH_SPIN), std::make_pair(220, 880));
    EXPECT_EQ(spinner_range(IDC_TRANSPOSE_SPIN), std::make_pair(-12, 12));
    EXPECT_EQ(spinner_range(IDC_NOTE_FIRST_SPIN), std::make_pair(0, 96));
    EXPECT_EQ(spinner_range(IDC_NOTE_LAST_SPIN), std::make_pair(33, 141));
    // Opening changed nothing.
    EXPECT_EQ(blob(), before_open);
}

TEST_F(OptionsDialogTest, EveryCheckBoxWritesItsFlagAndTheViewRelaysOutAtOnce) {
    open();
    for (int id = IDC_LEFT_LABELS; id <= IDC_USE_PEAK_COLOR; ++id) {
        const uint32_t flag = 4u << (id - IDC_LEFT_LABELS);
        const bool was = settings().has(flag);
        UpdateWindow(view->window());
        set_marker();
        click(id);
        EXPECT_EQ(settings().has(flag), !was) << "check box " << id;
        EXPECT_EQ(checked(id), !was) << "check box " << id;
        EXPECT_TRUE(relaid_out()) << "check box " << id;
        EXPECT_TRUE(enabled(IDC_REVERT));
    }
    // The boxes that enable other controls.
    EXPECT_FALSE(settings().has(peaks));
    for (int id : {IDC_HOLD_TIME, IDC_HOLD_TIME_SPIN, IDC_GRAVITY, IDC_GRAVITY_SPIN}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(IDC_FONT));
    EXPECT_TRUE(enabled(IDC_WHITE_KEY_COLOR));
    EXPECT_FALSE(enabled(IDC_BLACK_KEY_COLOR));
    EXPECT_TRUE(enabled(IDC_PEAK_COLOR));
    // Left labels on: the bars moved right by the label column.
    const Geometry& g = view->renderer().geometry();
    EXPECT_GT(g.left, 30);
    // All flags flipped from preset 1's.
    EXPECT_EQ(settings().flags & 0x7FFC, ~0x27E8u & 0x7FFC);
}

TEST_F(OptionsDialogTest, CombosWriteEdgeAndBarStyle) {
    open();
    select(IDC_EDGE, 1);
    EXPECT_EQ(settings().edge_style(), 1u);
    EXPECT_TRUE(GetWindowLongPtrW(view->window(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(enabled(IDC_REVERT));
    select(IDC_EDGE, 2);
    EXPECT_EQ(settings().edge_style(), 2u);
    EXPECT_TRUE(GetWindowLongPtrW(view->window(), GWL_EXSTYLE) & WS_EX_STATICEDGE);
    EXPECT_FALSE(GetWindowLongPtrW(view->window(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    UpdateWindow(view->window());
    set_marker();
    select(IDC_BAR_STYLE, 3);
    EXPECT_EQ(settings().bar_style, 3);
    EXPECT_TRUE(relaid_out());
    // Flags beyond the edge are untouched.
    EXPECT_EQ(settings().flags & ~3u, 0x27E8u);
}

TEST_F(OptionsDialogTest, NoteAndAmplitudeSpinnersKeepTheirPartnersApart) {
    open();
    UpdateWindow(view->window());
    set_marker();
    spin(IDC_NOTE_FIRST_SPIN, true);
    EXPECT_EQ(settings().note_first, 22);
    EXPECT_EQ(text(IDC_NOTE_FIRST), L"A#1");
    EXPECT_TRUE(relaid_out());
    EXPECT_EQ(spinner_range(IDC_NOTE_LAST_SPIN), std::make_pair(34, 141));
    spin(IDC_NOTE_FIRST_SPIN, false);
    EXPECT_EQ(spinner_range(IDC_NOTE_LAST_SPIN), std::make_pair(33, 141));
    // With note_first at 21 the last note cannot go below 33 ...
    load([](SpectrumSettings& s) { s.note_last = 40; });
    EXPECT_EQ(text(IDC_NOTE_LAST), L"E3");
    EXPECT_EQ(spinner_range(IDC_NOTE_FIRST_SPIN), std::make_pair(0, 28));
    spin(IDC_NOTE_LAST_SPIN, false, 10);
    EXPECT_EQ(settings().note_last, 33);
    EXPECT_EQ(text(IDC_NOTE_LAST), L"A2");
    EXPECT_EQ(spinner_range(IDC_NOTE_FIRST_SPIN), std::make_pair(0, 21));
    // ... and the first note cannot rise above the last one less 12.
    spin(IDC_NOTE_FIRST_SPIN, true, 3);
    EXPECT_EQ(settings().note_first, 21);
    // Both ends of the whole range.
    load([](SpectrumSettings& s) {
        s.note_first = 3;
        s.note_last = 130;
    });
    spin(IDC_NOTE_FIRST_SPIN, false, 5);
    EXPECT_EQ(settings().note_first, 0);
    EXPECT_EQ(text(IDC_NOTE_FIRST), L"C0");
    spin(IDC_NOTE_LAST_SPIN, true, 15);
    EXPECT_EQ(settings().note_last, 141);
    EXPECT_EQ(text(IDC_NOTE_LAST), L"A11");

    // Amplitudes move by 10 dB and stay 10 dB apart: with the top at 0 the bottom stops at -10.
    spin(IDC_AMPLITUDE_MIN_SPIN, true);
    EXPECT_EQ(settings().amplitude_min, -50);
    EXPECT_EQ(text(IDC_AMPLITUDE_MIN), L"-50");
    spin(IDC_AMPLITUDE_MIN_SPIN, true, 10);
    EXPECT_EQ(settings().amplitude_min, -10);
    EXPECT_EQ(spinner_range(IDC_AMPLITUDE_MAX_SPIN), std::make_pair(0, 80));
    spin(IDC_AMPLITUDE_MAX_SPIN, false, 3);
    EXPECT_EQ(settings().amplitude_max, 0);
    spin(IDC_AMPLITUDE_MAX_SPIN, true, 2);
    EXPECT_EQ(settings().amplitude_max, 20);
    EXPECT_EQ(text(IDC_AMPLITUDE_MAX), L"20");
    EXPECT_EQ(spinner_range(IDC_AMPLITUDE_MIN_SPIN), std::make_pair(-80, 10));
    spin(IDC_AMPLITUDE_MIN_SPIN, false, 20);
    EXPECT_EQ(settings().amplitude_min, -80);
    EXPECT_EQ(spinner_range(IDC_AMPLITUDE_MAX_SPIN), std::make_pair(-70, 80));
    // The dB scale follows: pixels per dB from the new range (the loads above discarded the
    // picture, so it is rebuilt by a paint first).
    UpdateWindow(view->window());
    const Geometry& g = view->renderer().geometry();
    EXPECT_NEAR(g.pixels_per_db, float(g.bottom - g.label_height) / 100.0f, 1e-4f);
}

TEST_F(OptionsDialogTest, FftSizeStepsByPowersOfTwoAndOtherSpinnersByTheirSteps) {
    open();
    std::vector<std::wstring> shown;
    for (int i = 0; i < 3; ++i) {
        spin(IDC_FFT_SIZE_SPIN, true);
        shown.push_back(text(IDC_FFT_SIZE));
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"16,384", L"32,768", L"32,768"}));
    EXPECT_EQ(settings().fft_size_log2, 15);
    EXPECT_TRUE(enabled(IDC_REVERT));
    shown.clear();
    for (int i = 0; i < 6; ++i) {
        spin(IDC_FFT_SIZE_SPIN, false);
        shown.push_back(text(IDC_FFT_SIZE));
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"16,384", L"8,192", L"4,096", L"2,048", L"1,024", L"1,024"}));
    EXPECT_EQ(settings().fft_size_log2, 10);

    spin(IDC_HOLD_TIME_SPIN, true);
    EXPECT_EQ(settings().peak_hold_time, 510);
    EXPECT_EQ(text(IDC_HOLD_TIME), L"510");
    spin(IDC_HOLD_TIME_SPIN, false, 60);
    EXPECT_EQ(settings().peak_hold_time, 0);
    spin(IDC_GRAVITY_SPIN, true, 3);
    EXPECT_EQ(settings().peak_gravity, 53);
    spin(IDC_PITCH_SPIN, false);
    EXPECT_EQ(settings().pitch_a4, 439);
    spin(IDC_TRANSPOSE_SPIN, false, 20);
    EXPECT_EQ(settings().transpose, -12);
    EXPECT_EQ(text(IDC_TRANSPOSE), L"-12");
    spin(IDC_INTERVAL_SPIN, false, 20);
    EXPECT_EQ(settings().interval, 10);
}

TEST_F(OptionsDialogTest, TypedValuesWriteTheirSettings) {
    open();
    type(IDC_HOLD_TIME, L"60000");
    EXPECT_EQ(settings().peak_hold_time, 60000);
    EXPECT_EQ(text(IDC_HOLD_TIME), L"60000");
    type(IDC_GRAVITY, L"75");
    EXPECT_EQ(settings().peak_gravity, 75);
    type(IDC_INTERVAL, L"40");
    EXPECT_EQ(settings().interval, 40);
    // Out of range or not a number: the setting keeps its value.
    type(IDC_INTERVAL, L"5");
    EXPECT_EQ(settings().interval, 40);
    type(IDC_HOLD_TIME, L"70000");
    EXPECT_EQ(settings().peak_hold_time, 60000);
    EXPECT_TRUE(enabled(IDC_REVERT));

    // Pitch and transpose retune the tooltip of the note under the mouse.
    hover(57);
    ASSERT_EQ(view->hover_note(), 57);
    EXPECT_EQ(tooltip_text(), L"A4\r\n440.0 Hz");
    type(IDC_PITCH, L"432");
    EXPECT_EQ(settings().pitch_a4, 432);
    EXPECT_EQ(tooltip_text(), L"A4\r\n432.0 Hz");
    type(IDC_TRANSPOSE, L"-12");
    EXPECT_EQ(settings().transpose, -12);
    EXPECT_EQ(tooltip_text(), L"A4\r\n864.0 Hz");
}

TEST_F(OptionsDialogTest, IntervalRestartsARunningTimerAndLeavesAStoppedOneStopped) {
    open();
    EXPECT_FALSE(view->stop_timer());  // nothing plays
    type(IDC_INTERVAL, L"60");
    EXPECT_EQ(settings().interval, 60);
    EXPECT_FALSE(view->stop_timer());

    play_chord();
    view->start_timer();
    type(IDC_INTERVAL, L"70");
    EXPECT_EQ(settings().interval, 70);
    EXPECT_TRUE(view->stop_timer());
}

TEST_F(OptionsDialogTest, RefreshWritesControlsWithoutChangingOrRelayingOut) {
    open();
    UpdateWindow(view->window());
    set_marker();
    view->options().refresh_controls();
    EXPECT_FALSE(enabled(IDC_REVERT));
    EXPECT_FALSE(relaid_out());
    EXPECT_EQ(blob(), before_open);
    // A load while the dialog is open (a file dropped on it) refreshes every control and
    // enables "&Revert".
    const std::string file = files.write("quenby_options_drop", config_file_of(2));
    drop_files(dialog(), {file});
    EXPECT_EQ(blob(), preset(2));
    EXPECT_TRUE(enabled(IDC_REVERT));
    EXPECT_EQ(list_count(), 2);
    EXPECT_EQ(SendMessageW(item(IDC_EDGE), CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(checked(IDC_USE_PEAK_COLOR));
    EXPECT_TRUE(enabled(IDC_PEAK_COLOR));
}

TEST_F(OptionsDialogTest, CancelRevertAndOk) {
    // Many changes, then each way out of the dialog.
    auto change_many = [&] {
        click(IDC_LEFT_LABELS);
        click(IDC_PEAKS);
        spin(IDC_NOTE_FIRST_SPIN, true, 3);
        spin(IDC_AMPLITUDE_MAX_SPIN, true);
        spin(IDC_FFT_SIZE_SPIN, false);
        type(IDC_PITCH, L"415");
        type(IDC_INTERVAL, L"33");
        select(IDC_BAR_STYLE, 5);
        select(IDC_EDGE, 1);
        shared_seam_answer_color(true, 0x00345678);
        click(IDC_BACKGROUND_COLOR);
        SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, 1, 0);
        click(IDC_REMOVE_COLOR);
        click(IDC_REVERSE_COLORS);
        ASSERT_NE(blob(), before_open);
    };
    const struct {
        const char* way;
        std::function<void()> leave;
    } cancels[] = {
        {"Cancel", [this] { click(IDCANCEL); }},
        {"Esc",
         [this] {
             MSG msg{item(IDOK), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
             if (!IsDialogMessageW(dialog(), &msg)) DispatchMessageW(&msg);
         }},
        {"close box", [this] { SendMessageW(dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& way : cancels) {
        open();
        change_many();
        way.leave();
        pump(20);
        EXPECT_FALSE(dialog()) << way.way;
        EXPECT_EQ(count_dialogs(), 0) << way.way;
        EXPECT_TRUE(modeless().empty()) << way.way;
        EXPECT_EQ(blob(), before_open) << way.way;
        EXPECT_FALSE(GetWindowLongPtrW(view->window(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << way.way;
    }

    // Revert: back to the snapshot, focus on OK, itself disabled; the dialog stays.
    open();
    change_many();
    click(IDC_REVERT);
    EXPECT_EQ(blob(), before_open);
    EXPECT_FALSE(enabled(IDC_REVERT));
    EXPECT_EQ(GetFocus(), item(IDOK));
    EXPECT_TRUE(IsWindowVisible(dialog()));
    EXPECT_EQ(list_count(), 6);
    EXPECT_EQ(text(IDC_PITCH), L"440");

    // OK keeps what was changed.
    change_many();
    const std::vector<uint8_t> changed = blob();
    click(IDOK);
    EXPECT_FALSE(dialog());
    EXPECT_TRUE(modeless().empty());
    EXPECT_EQ(blob(), changed);

    // The next opening snapshots the kept settings: Cancel now returns to them.
    open();
    click(IDC_RIGHT_LABELS);
    click(IDCANCEL);
    EXPECT_EQ(blob(), changed);
}

TEST_F(OptionsDialogTest, ColourButtonsPickThroughTheGuardWithOneSharedPalette) {
    open();
    UpdateWindow(view->window());
    set_marker();
    shared_seam_reset();
    shared_seam_answer_color(true, 0x00203040);
    click(IDC_BACKGROUND_COLOR);
    EXPECT_EQ(settings().background_color, 0x00203040u);
    EXPECT_TRUE(relaid_out());
    EXPECT_EQ(view_pixel(view_width - 1, view_height - 1), 0x00203040u);
    EXPECT_EQ(screen_pixel_of(item(IDC_BACKGROUND_COLOR), 1, 1), 0x00203040u);
    EXPECT_EQ(seam_records(), (std::vector<std::string>{"ModalDialog_CanCreateNew", "uChooseColor\t00000000"}));
    // A cancelled picker changes nothing.
    shared_seam_answer_color(false, 0x00FFFFFF);
    click(IDC_TEXT_COLOR);
    EXPECT_EQ(settings().text_color, 0x00FFFFFFu);
    // Each colour button edits its own colour.
    const struct {
        int id;
        uint32_t SpectrumBlock::*colour;
    } buttons[] = {
        {IDC_TEXT_COLOR, &SpectrumBlock::text_color},
        {IDC_WHITE_KEY_COLOR, &SpectrumBlock::white_key_color},
        {IDC_BLACK_KEY_COLOR, &SpectrumBlock::black_key_color},
        {IDC_PEAK_COLOR, &SpectrumBlock::peak_color},
    };
    uint32_t next = 0x00010203;
    for (const auto& b : buttons) {
        shared_seam_answer_color(true, next);
        SendMessageW(dialog(), WM_COMMAND, MAKEWPARAM(b.id, BN_CLICKED), reinterpret_cast<LPARAM>(item(b.id)));
        EXPECT_EQ(settings().*b.colour, next) << b.id;
        EXPECT_EQ(screen_pixel_of(item(b.id), 5, 5), next) << b.id;
        next += 0x00010101;
    }
    // The component keeps one palette of custom colours for every picker, white at first.
    DWORD* palette = SpectrumOptionsDialog::custom_colours();
    EXPECT_EQ(palette, SpectrumOptionsDialog::custom_colours());
    EXPECT_EQ(std::count(palette, palette + 16, 0x00FFFFFFu), 16);
}

TEST_F(OptionsDialogTest, ADecliningGuardOpensNoPickerAndPokesTheOpenOne) {
    open();
    click(IDC_CUSTOM_FONT);
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, 2, 0);
    const std::vector<uint8_t> start = blob();
    shared_seam_reset();
    shared_seam_set_modal_guard(false);
    shared_seam_answer_color(true, 0x00ABCDEF);
    shared_seam_answer_file_dialog("never.cfg");
    click(IDC_TEXT_COLOR);
    click(IDC_FONT);
    click(IDC_ADD_COLOR);
    SendMessageW(item(IDC_COLOR_LIST), WM_KEYDOWN, VK_SPACE, 1);
    {
        MenuAnswers answers({L"&Import...", L"&Export..."});
        click(IDC_SETTINGS);
        click(IDC_SETTINGS);
    }
    shared_seam_set_modal_guard(true);
    const std::vector<std::string> poke{"ModalDialog_CanCreateNew", "ModalDialog_PokeExisting"};
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) expected.insert(expected.end(), poke.begin(), poke.end());
    EXPECT_EQ(seam_records(), expected);
    EXPECT_EQ(blob(), start);
    EXPECT_EQ(list_count(), 6);
}

TEST_F(OptionsDialogTest, AScriptedFontChangesTheFaceNameAndTheViewsLabels) {
    open();
    click(IDC_CUSTOM_FONT);
    const Geometry before = view->renderer().geometry();
    t_font_description font;
    font.m_height = -20;
    std::strcpy(font.m_facename, "Courier New");
    shared_seam_answer_font(true, &font);
    click(IDC_FONT);
    EXPECT_EQ(text(IDC_FONT), L"Courier New");
    EXPECT_STREQ(reinterpret_cast<const char*>(settings().font.data() + font_face_offset), "Courier New");
    // Wider and taller labels: a wider right label column and a taller bottom label row.
    const Geometry& after = view->renderer().geometry();
    EXPECT_LT(after.right, before.right);
    EXPECT_LT(after.bottom, before.bottom);
    // The font is kept in the blob with the custom-font flag.
    const auto saved = blob();
    EXPECT_EQ(saved.size(), 48 + 4 * 6 + 11 + std::strlen("Courier New"));
}

TEST_F(OptionsDialogTest, ColourListAddsUpTo255AndRemovesDownToOne) {
    open();
    shared_seam_reset();
    auto pickers = [] {
        int count = 0;
        for (size_t i = 0; i < shared_seam_record_count(); ++i)
            count += std::string(shared_seam_record(i)).rfind("uChooseColor", 0) == 0;
        return count;
    };
    // Add after the selection, a copy of it offered to the picker.
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, 1, 0);
    shared_seam_answer_color(true, 0x00010101);
    click(IDC_ADD_COLOR);
    EXPECT_EQ(settings().bar_color_count, 7);
    EXPECT_EQ((*settings().bar_colors)[2], 0x00010101u);
    EXPECT_EQ(list_count(), 7);
    EXPECT_EQ(list_selection(), 2);
    EXPECT_EQ(seam_records().back(), "uChooseColor\t000080FF");
    // A cancelled add keeps the count.
    click(IDC_ADD_COLOR);
    EXPECT_EQ(settings().bar_color_count, 7);
    EXPECT_EQ(pickers(), 2);
    // Without a selection the last entry is copied and the new one follows it.
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, WPARAM(-1), 0);
    shared_seam_answer_color(true, 0x00020202);
    click(IDC_ADD_COLOR);
    EXPECT_EQ(seam_records().back(), "uChooseColor\t00642000");
    EXPECT_EQ(settings().bar_colors->back(), 0x00020202u);
    EXPECT_EQ(list_selection(), 7);

    // Up to 255 colours and no further: the 256th opens no picker.
    load([](SpectrumSettings& s) { s.bar_colors->resize(254, 0x00ABCDEF); });
    EXPECT_EQ(list_count(), 254);
    shared_seam_answer_color(true, 0x00030303);
    shared_seam_answer_color(true, 0x00040404);
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, 0, 0);
    click(IDC_ADD_COLOR);
    EXPECT_EQ(settings().bar_color_count, 255);
    EXPECT_EQ(list_count(), 255);
    EXPECT_EQ((*settings().bar_colors)[1], 0x00030303u);
    click(IDC_ADD_COLOR);
    EXPECT_EQ(settings().bar_color_count, 255);
    EXPECT_EQ(pickers(), 4);
    EXPECT_EQ(blob().size(), 48 + 4 * 255u);

    // Remove keeps the selection's place, then the new last entry's; never the last colour.
    load([](SpectrumSettings& s) { *s.bar_colors = {0xA, 0xB, 0xC, 0xD}; });
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, 1, 0);
    click(IDC_REMOVE_COLOR);
    EXPECT_EQ(*settings().bar_colors, (std::vector<uint32_t>{0xA, 0xC, 0xD}));
    EXPECT_EQ(list_selection(), 1);
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, 2, 0);
    click(IDC_REMOVE_COLOR);
    EXPECT_EQ(*settings().bar_colors, (std::vector<uint32_t>{0xA, 0xC}));
    EXPECT_EQ(list_selection(), 1);
    // Without a selection nothing is removed.
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, WPARAM(-1), 0);
    click(IDC_REMOVE_COLOR);
    EXPECT_EQ(settings().bar_color_count, 2);
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, 0, 0);
    for (int i = 0; i < 3; ++i) click(IDC_REMOVE_COLOR);
    EXPECT_EQ(*settings().bar_colors, std::vector<uint32_t>{0xC});
    EXPECT_EQ(settings().bar_color_count, 1);
    EXPECT_EQ(list_count(), 1);
    EXPECT_EQ(blob().size(), 52u);
}

TEST_F(OptionsDialogTest, ReverseAndEditShowInThePreviewAndTheBars) {
    open();
    const std::vector<uint32_t> stops = *settings().bar_colors;
    const HWND preview = item(IDC_PREVIEW);
    RECT r;
    GetClientRect(preview, &r);
    EXPECT_EQ(screen_pixel_of(preview, 2, 0), stops.front());
    EXPECT_EQ(screen_pixel_of(preview, 2, r.bottom - 1), stops.back());

    click(IDC_REVERSE_COLORS);
    EXPECT_EQ(*settings().bar_colors, std::vector<uint32_t>(stops.rbegin(), stops.rend()));
    EXPECT_EQ(list_selection(), -1);
    EXPECT_EQ(screen_pixel_of(preview, 2, 0), stops.back());
    EXPECT_EQ(screen_pixel_of(preview, 2, r.bottom - 1), stops.front());

    // Double-click on an entry edits it; the list keeps it selected.
    const HWND list = item(IDC_COLOR_LIST);
    RECT entry;
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&entry));
    const LPARAM at = MAKELPARAM(entry.left + 5, (entry.top + entry.bottom) / 2);
    shared_seam_reset();
    shared_seam_answer_color(true, 0x00C0FFEE);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    EXPECT_EQ((*settings().bar_colors)[0], 0x00C0FFEEu);
    EXPECT_EQ(list_selection(), 0);
    EXPECT_EQ(screen_pixel_of(preview, 2, 0), 0x00C0FFEEu);
    // The entry draws its colour inside a one-pixel frame.
    EXPECT_EQ(screen_pixel_of(list, entry.left + 4, (entry.top + entry.bottom) / 2), 0x00C0FFEEu);
    // The space key edits the selected entry too; other keys keep the list's own handling.
    shared_seam_answer_color(true, 0x00BADA55);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(list_selection(), 1);
    SendMessageW(list, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ((*settings().bar_colors)[1], 0x00BADA55u);
    EXPECT_EQ(seam_records(), (std::vector<std::string>{"ModalDialog_CanCreateNew", "uChooseColor\t00642000",
                                                        "ModalDialog_CanCreateNew", "uChooseColor\t00A09400"}));
    // Vertical A: the top of a full-height column shows the first stop.
    EXPECT_EQ(GetPixel(view->renderer().bar_image().dc(), 0, 0), 0x00C0FFEEu);
}

TEST_F(OptionsDialogTest, DraggingReordersTheColourList) {
    open();
    const std::vector<uint32_t> stops = *settings().bar_colors;
    const HWND list = item(IDC_COLOR_LIST);
    const UINT drag = RegisterWindowMessageW(DRAGLISTMSGSTRING);
    auto point_of = [&](int entry) {
        RECT r;
        SendMessageW(list, LB_GETITEMRECT, WPARAM(entry), reinterpret_cast<LPARAM>(&r));
        POINT pt{r.left + 4, (r.top + r.bottom) / 2};
        ClientToScreen(list, &pt);
        return pt;
    };
    auto notify = [&](UINT what, int entry) {
        DRAGLISTINFO info{what, list, point_of(entry)};
        SendMessageW(dialog(), drag, 0, reinterpret_cast<LPARAM>(&info));
        return GetWindowLongPtrW(dialog(), DWLP_MSGRESULT);
    };
    // The first entry onto the last goes to the end.
    EXPECT_TRUE(notify(DL_BEGINDRAG, 0));
    EXPECT_EQ(notify(DL_DRAGGING, 0), DL_STOPCURSOR);  // over itself: no target
    EXPECT_EQ(notify(DL_DRAGGING, 3), DL_MOVECURSOR);
    EXPECT_EQ(notify(DL_DRAGGING, 5), DL_MOVECURSOR);
    notify(DL_DROPPED, 5);
    std::vector<uint32_t> expected(stops.begin() + 1, stops.end());
    expected.push_back(stops.front());
    EXPECT_EQ(*settings().bar_colors, expected);
    EXPECT_EQ(list_selection(), 5);
    EXPECT_TRUE(enabled(IDC_REVERT));
    // The last back to the top.
    notify(DL_BEGINDRAG, 5);
    notify(DL_DRAGGING, 0);
    notify(DL_DROPPED, 0);
    EXPECT_EQ(*settings().bar_colors, stops);
    EXPECT_EQ(list_selection(), 0);
    // Dropped on itself, or cancelled: nothing moves.
    notify(DL_BEGINDRAG, 2);
    notify(DL_DRAGGING, 4);
    notify(DL_DRAGGING, 2);
    notify(DL_DROPPED, 2);
    EXPECT_EQ(*settings().bar_colors, stops);
    notify(DL_BEGINDRAG, 1);
    notify(DL_DRAGGING, 4);
    notify(DL_CANCELDRAG, 4);
    EXPECT_EQ(*settings().bar_colors, stops);
    // After a cancel a stray drop moves nothing either.
    notify(DL_DROPPED, 4);
    EXPECT_EQ(*settings().bar_colors, stops);
}

// Keys pressed on the keyboard, as the system delivers them to the focused control, through the
// dialog's navigation as the host's message loop runs it for its modeless dialogs.
class KeyboardTest : public OptionsFixture {
protected:
    void press(WORD key, bool alt = false) {
        std::vector<INPUT> inputs;
        auto add = [&](WORD vk, bool up) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = vk;
            input.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (vk == VK_UP || vk == VK_DOWN ? KEYEVENTF_EXTENDEDKEY : 0);
            inputs.push_back(input);
        };
        if (alt) add(VK_MENU, false);
        add(key, false);
        add(key, true);
        if (alt) add(VK_MENU, true);
        ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        const DWORD end = GetTickCount() + 100;
        do {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (dialog() && IsDialogMessageW(dialog(), &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        } while (GetTickCount() < end);
    }
    // The dialog in front with the colour list focused and `entry` selected, as after a click.
    void focus_list(int entry) {
        SetForegroundWindow(dialog());
        SetFocus(item(IDC_COLOR_LIST));
        SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, WPARAM(entry), 0);
        ASSERT_EQ(GetFocus(), item(IDC_COLOR_LIST));
    }
};

TEST_F(KeyboardTest, AltUpAndAltDownMoveTheSelectedColourAsADragDoes) {
    open();
    const std::vector<uint32_t> stops = *settings().bar_colors;
    ASSERT_EQ(stops.size(), 6u);
    focus_list(1);
    set_marker();
    press(VK_DOWN, true);
    std::vector<uint32_t> expected = stops;
    std::swap(expected[1], expected[2]);
    EXPECT_EQ(*settings().bar_colors, expected);
    EXPECT_EQ(list_selection(), 2);  // the selection follows the colour
    EXPECT_TRUE(enabled(IDC_REVERT));
    EXPECT_TRUE(relaid_out());  // the view shows the new order at once
    // Down to the end, where it stays.
    for (int i = 0; i < 4; ++i) press(VK_DOWN, true);
    expected = stops;
    expected.erase(expected.begin() + 1);
    expected.push_back(stops[1]);
    EXPECT_EQ(*settings().bar_colors, expected);
    EXPECT_EQ(list_selection(), 5);
    // Up to the top, where it stays.
    for (int i = 0; i < 6; ++i) press(VK_UP, true);
    expected = stops;
    expected.erase(expected.begin() + 1);
    expected.insert(expected.begin(), stops[1]);
    EXPECT_EQ(*settings().bar_colors, expected);
    EXPECT_EQ(list_selection(), 0);
    EXPECT_EQ(GetFocus(), item(IDC_COLOR_LIST));
    // Alt's release opened no menu: the arrows without Alt are the list's own again and move
    // only the selection.
    press(VK_DOWN);
    press(VK_DOWN);
    EXPECT_EQ(list_selection(), 2);
    EXPECT_EQ(*settings().bar_colors, expected);
    // With nothing selected nothing moves.
    SendMessageW(item(IDC_COLOR_LIST), LB_SETCURSEL, WPARAM(-1), 0);
    press(VK_UP, true);
    press(VK_DOWN, true);
    EXPECT_EQ(*settings().bar_colors, expected);
    // Cancel brings back the order from before the dialog opened.
    click(IDCANCEL);
    EXPECT_EQ(*settings().bar_colors, stops);
    EXPECT_EQ(blob(), before_open);
}

TEST_F(OptionsDialogTest, ChannelMenuTogglesChannelsInARowUntilDismissed) {
    open();
    std::vector<std::wstring> button_texts;
    {
        MenuAnswers answers({L"&All Channels", L"Front Left", L"Front Right", L""},
                            [&] { button_texts.push_back(text(IDC_CHANNELS)); });
        click(IDC_CHANNELS);
        ASSERT_EQ(answers.menus.size(), 4u);
        // The menu: "All Channels", a separator, then the 18 channels by name.
        const auto& first = answers.menus.front();
        ASSERT_EQ(first.size(), 20u);
        EXPECT_EQ(first[0], L"&All Channels [checked]");
        EXPECT_EQ(first[1], L"----");
        EXPECT_EQ(first[2], L"Front Left [checked]");
        EXPECT_EQ(first[19], L"Top Back Right [checked]");
        EXPECT_EQ(answers.menus[1][0], L"&All Channels [highlighted]");
        EXPECT_EQ(answers.menus[1][2], L"Front Left");
        EXPECT_EQ(answers.menus[3][2], L"Front Left [checked]");
        EXPECT_EQ(answers.menus[3][3], L"Front Right [checked] [highlighted]");
        EXPECT_EQ(answers.menus[3][4], L"Front Center");
    }
    EXPECT_EQ(button_texts, (std::vector<std::wstring>{L"All Channels", L"-", L" FL", L" FL FR"}));
    EXPECT_EQ(text(IDC_CHANNELS), L" FL FR");
    EXPECT_EQ(settings().channel_mask, 3u);
    EXPECT_TRUE(enabled(IDC_REVERT));
    // From a partial mask "All Channels" selects all.
    {
        MenuAnswers answers({L"&All Channels", L""});
        click(IDC_CHANNELS);
    }
    EXPECT_EQ(settings().channel_mask, all_channels);
    EXPECT_EQ(text(IDC_CHANNELS), L"All Channels");
}

TEST_F(OptionsDialogTest, ChannelMenuReopensOnTheItemJustToggledSoDownWalksOn) {
    open();
    {
        // One item by name, then Down and Enter twice, as a person toggles neighbours in a row.
        MenuAnswers answers({L"Front Left", L"+1", L"+1", L""});
        click(IDC_CHANNELS);
        ASSERT_EQ(answers.menus.size(), 4u);
        EXPECT_EQ(answers.menus[0][2], L"Front Left [checked]");
        EXPECT_EQ(answers.menus[1][2], L"Front Left [highlighted]");
        EXPECT_EQ(answers.menus[2][3], L"Front Right [highlighted]");
        EXPECT_EQ(answers.menus[3][4], L"Front Center [highlighted]");
        for (size_t i = 0; i < answers.menus.size(); ++i) {
            const auto& items = answers.menus[i];
            const auto highlighted = std::count_if(items.begin(), items.end(), [](const std::wstring& item) {
                return item.find(L"[highlighted]") != std::wstring::npos;
            });
            EXPECT_EQ(highlighted, i == 0 ? 0 : 1) << "menu " << i;
        }
    }
    EXPECT_EQ(settings().channel_mask, all_channels & ~0x7u);
    // The last channel, at the bottom of the menu, is found again too.
    {
        MenuAnswers answers({L"Top Back Right", L"", L""});
        click(IDC_CHANNELS);
        ASSERT_EQ(answers.menus.size(), 2u);
        EXPECT_EQ(answers.menus[1][19], L"Top Back Right [highlighted]");
    }
    EXPECT_EQ(settings().channel_mask, all_channels & ~0x7u & ~(1u << 17));
}

TEST_F(OptionsDialogTest, SettingsMenuLoadsPresetsImportsAndExports) {
    open();
    std::vector<std::vector<std::wstring>> menus;
    auto choose = [&](const wchar_t* item_text) {
        MenuAnswers answers({item_text});
        click(IDC_SETTINGS);
        menus = answers.menus;
    };
    choose(L"Preset &2");
    EXPECT_EQ(menus.front(),
              (std::vector<std::wstring>{L"&Import...", L"&Export...", L"----", L"Preset &1", L"Preset &2"}));
    EXPECT_EQ(blob(), preset(2));
    EXPECT_TRUE(enabled(IDC_REVERT));
    EXPECT_EQ(list_count(), 2);
    choose(L"Preset &1");
    EXPECT_EQ(blob(), preset(1));
    EXPECT_EQ(list_count(), 6);

    // Export of preset 2: the tag and its 56 bytes.
    choose(L"Preset &2");
    const std::string out = files.path("quenby_options_export");
    shared_seam_reset();
    shared_seam_answer_file_dialog(out.c_str());
    choose(L"&Export...");
    EXPECT_EQ(read_file(out), config_file_of(2));
    EXPECT_EQ(read_file(out).size(), 72u);
    EXPECT_EQ(seam_records().back(),
              "uGetOpenFileName\tAll files|*.*|Configuration files (*.cfg)|*.cfg\t1\tcfg\t(null)\t(null)\t1");

    // Import of a wrong file: the error, and the settings stay.
    const std::string wrong = files.write("quenby_options_wrong", std::vector<uint8_t>(10, 0x41));
    shared_seam_reset();
    shared_seam_answer_file_dialog(wrong.c_str());
    shared_seam_answer_message_box(IDOK);
    choose(L"&Import...");
    EXPECT_EQ(blob(), preset(2));
    const auto records = seam_records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), "uMessageBox\tUnsupported format or corrupted file\tQuenby\t16");
    // Import of preset 1's file.
    const std::string good = files.write("quenby_options_good", config_file_of(1));
    shared_seam_answer_file_dialog(good.c_str());
    choose(L"&Import...");
    EXPECT_EQ(blob(), preset(1));
    // Cancel undoes presets and imports alike.
    choose(L"Preset &2");
    click(IDCANCEL);
    EXPECT_EQ(blob(), before_open);
}

TEST_F(OptionsDialogTest, APickedFontLastsOnlyWhileTheSettingsAskForIt) {
    UpdateWindow(view->window());
    const Geometry plain = view->renderer().geometry();
    const std::string file = files.write("quenby_options_font", config_file_of(1));
    auto choose = [this](const wchar_t* item_text) {
        MenuAnswers answers({item_text});
        click(IDC_SETTINGS);
    };
    const struct {
        const char* way;
        std::function<void()> act;
    } ways[] = {
        {"Cancel", [&] { click(IDCANCEL); }},
        {"Revert", [&] { click(IDC_REVERT); }},
        {"unchecking Font:", [&] { click(IDC_CUSTOM_FONT); }},
        {"Preset 1", [&] { choose(L"Preset &1"); }},
        {"Preset 2", [&] { choose(L"Preset &2"); }},
        {"import",
         [&] {
             shared_seam_answer_file_dialog(file.c_str());
             choose(L"&Import...");
         }},
        {"a file dropped on the dialog", [&] { drop_files(dialog(), {file}); }},
        {"a file dropped on the view",
         [&] {
             click(IDOK);
             drop_files(view->window(), {file});
         }},
        {"a loaded configuration",
         [&] {
             click(IDOK);
             load([](SpectrumSettings&) {});
         }},
    };
    t_font_description picked;
    picked.m_height = -20;
    std::strcpy(picked.m_facename, "Courier New");
    for (const auto& w : ways) {
        open();
        click(IDC_CUSTOM_FONT);
        shared_seam_answer_font(true, &picked);
        click(IDC_FONT);
        UpdateWindow(view->window());
        ASSERT_GT(view->renderer().geometry().text_height, plain.text_height) << w.way;
        w.act();
        UpdateWindow(view->window());
        EXPECT_FALSE(settings().has(custom_font)) << w.way;
        EXPECT_TRUE(settings().font == test_font()) << w.way;
        // The labels are measured in the wrapper's font again.
        EXPECT_EQ(view->renderer().geometry().text_height, plain.text_height) << w.way;
        EXPECT_EQ(view->renderer().geometry().label_width, plain.label_width) << w.way;
        if (dialog()) {
            EXPECT_EQ(text(IDC_FONT), L"Tahoma") << w.way;
            click(IDCANCEL);
        }
    }
}

// Counts the ticks of a view's update timer that the message loop delivers.
class TimerTicks {
public:
    explicit TimerTicks(HWND view) {
        current = this;
        view_ = view;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, &TimerTicks::hook, nullptr, GetCurrentThreadId());
    }
    TimerTicks(const TimerTicks&) = delete;
    TimerTicks& operator=(const TimerTicks&) = delete;
    ~TimerTicks() {
        UnhookWindowsHookEx(hook_);
        current = nullptr;
    }
    int ticks = 0;

private:
    static LRESULT CALLBACK hook(int code, WPARAM wp, LPARAM lp) {
        const MSG& msg = *reinterpret_cast<const MSG*>(lp);
        if (code == HC_ACTION && wp == PM_REMOVE && current && msg.hwnd == current->view_ && msg.message == WM_TIMER &&
            msg.wParam == update_timer_id)
            ++current->ticks;
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    static inline TimerTicks* current = nullptr;
    HWND view_ = nullptr;
    HHOOK hook_ = nullptr;
};

TEST_F(OptionsDialogTest, StoredValuesBeyondTheDialogsRangesComeWithinThemWhileItIsOpen) {
    auto store_beyond = [this] {
        load([](SpectrumSettings& s) {
            s.interval = 24000;
            s.peak_hold_time = 65000;
            s.peak_gravity = 20000;
        });
    };
    // The loader keeps these three as stored.
    store_beyond();
    const std::vector<uint8_t> stored = blob();
    ASSERT_EQ(settings().interval, 24000);
    UpdateWindow(view->window());
    play_chord();
    view->start_timer();
    auto ticks_in = [this](int ms) {
        TimerTicks counter(view->window());
        pump(ms);
        return counter.ticks;
    };
    auto expect_shown_in_force = [this](const char* when, int interval, int hold, int gravity,
                                        const wchar_t* interval_text, const wchar_t* hold_text,
                                        const wchar_t* gravity_text) {
        EXPECT_EQ(settings().interval, interval) << when;
        EXPECT_EQ(settings().peak_hold_time, hold) << when;
        EXPECT_EQ(settings().peak_gravity, gravity) << when;
        if (!dialog()) return;
        EXPECT_EQ(text(IDC_INTERVAL), interval_text) << when;
        EXPECT_EQ(text(IDC_HOLD_TIME), hold_text) << when;
        EXPECT_EQ(text(IDC_GRAVITY), gravity_text) << when;
    };

    // From the moment the dialog opens, and the running timer takes the period shown.
    open();
    expect_shown_in_force("opened", 500, 60000, 10000, L"500", L"60,000", L"10,000");
    EXPECT_FALSE(enabled(IDC_REVERT));
    EXPECT_GE(ticks_in(1300), 1);
    // Cancel gives back the settings as they were before the dialog opened.
    click(IDCANCEL);
    EXPECT_EQ(blob(), stored);
    // OK keeps what the dialog showed.
    open();
    click(IDOK);
    expect_shown_in_force("after OK", 500, 60000, 10000, L"500", L"60,000", L"10,000");

    // A garbage file: every byte 0x5D, so the interval is 23 901 ms and the gravity 23 901 dB/s².
    store_beyond();
    open();
    std::vector<uint8_t> garbage(config_file_tag.begin(), config_file_tag.end());
    garbage.resize(garbage.size() + 200, 0x5D);
    drop_files(dialog(), {files.write("quenby_options_garbage", garbage)});
    expect_shown_in_force("garbage imported", 500, 23901, 10000, L"500", L"23,901", L"10,000");
    UpdateWindow(view->window());
    EXPECT_GE(ticks_in(1300), 1);
    // Revert loads the snapshot, whose values the dialog brings within its ranges again.
    click(IDC_REVERT);
    expect_shown_in_force("reverted", 500, 60000, 10000, L"500", L"60,000", L"10,000");
    // A preset is within them already.
    {
        MenuAnswers answers({L"Preset &2"});
        click(IDC_SETTINGS);
    }
    expect_shown_in_force("preset 2", 25, 500, 50, L"25", L"500", L"50");
}

TEST_F(OptionsDialogTest, RefusedTextGivesWayToTheValueInForceWhenTheFieldIsLeft) {
    open();
    const struct {
        int id;
        const wchar_t* typed;
        const wchar_t* in_force;
    } cases[] = {
        {IDC_INTERVAL, L"5", L"25"},           {IDC_INTERVAL, L"abc", L"25"},
        {IDC_INTERVAL, L"501", L"25"},         {IDC_INTERVAL, L"", L"25"},
        {IDC_INTERVAL, L"99999999999", L"25"}, {IDC_PITCH, L"219", L"440"},
        {IDC_PITCH, L"881", L"440"},           {IDC_PITCH, L"abc", L"440"},
        {IDC_TRANSPOSE, L"13", L"0"},          {IDC_TRANSPOSE, L"-13", L"0"},
        {IDC_TRANSPOSE, L"abc", L"0"},         {IDC_HOLD_TIME, L"60001", L"500"},
        {IDC_HOLD_TIME, L"abc", L"500"},       {IDC_HOLD_TIME, L"99999999999", L"500"},
        {IDC_GRAVITY, L"10001", L"50"},        {IDC_GRAVITY, L"abc", L"50"},
    };
    for (const auto& c : cases) {
        SetFocus(item(c.id));
        type(c.id, c.typed);
        EXPECT_EQ(blob(), before_open) << c.id << " " << c.typed;
        EXPECT_EQ(text(c.id), c.typed) << "while typing";
        // Tab to the next control.
        SendMessageW(dialog(), WM_NEXTDLGCTL, 0, FALSE);
        EXPECT_NE(GetFocus(), item(c.id));
        EXPECT_EQ(text(c.id), c.in_force) << c.id << " " << c.typed;
        EXPECT_EQ(blob(), before_open) << c.id << " " << c.typed;
    }
    // A value the dialog takes is shown in its own form; it is in force while typed.
    SetFocus(item(IDC_HOLD_TIME));
    type(IDC_HOLD_TIME, L"01500");
    EXPECT_EQ(settings().peak_hold_time, 1500);
    SendMessageW(dialog(), WM_NEXTDLGCTL, 0, FALSE);
    EXPECT_EQ(text(IDC_HOLD_TIME), L"1,500");
    EXPECT_EQ(settings().peak_hold_time, 1500);

    // Enter in a field with refused text: OK keeps the value in force.
    SetFocus(item(IDC_INTERVAL));
    type(IDC_INTERVAL, L"5");
    MSG enter{item(IDC_INTERVAL), WM_KEYDOWN, VK_RETURN, 1, 0, {}};
    if (!IsDialogMessageW(dialog(), &enter)) DispatchMessageW(&enter);
    pump(20);
    EXPECT_FALSE(dialog());
    EXPECT_EQ(settings().interval, 25);
}

TEST_F(OptionsDialogTest, TheTooltipFollowsEveryChangeOfTheSettingsItShows) {
    SpectrumSettings transposed{};
    load_preset(transposed, 1);
    transposed.transpose = 1;
    const std::string file = files.write("quenby_options_tip", config_file_of(settings_blob(transposed)));
    // C#5 at A4 = 440 Hz, and one semitone down.
    const std::wstring at_440 = L"C#5\r\n554.4 Hz", transposed_up = L"C#5\r\n523.3 Hz";
    const struct {
        const char* way;
        std::function<void()> act;
        const std::wstring& shown;
    } ways[] = {
        {"Cancel", [&] { click(IDCANCEL); }, at_440},
        {"Revert", [&] { click(IDC_REVERT); }, at_440},
        {"Preset 1",
         [&] {
             MenuAnswers answers({L"Preset &1"});
             click(IDC_SETTINGS);
         },
         at_440},
        {"import",
         [&] {
             shared_seam_answer_file_dialog(file.c_str());
             MenuAnswers answers({L"&Import..."});
             click(IDC_SETTINGS);
         },
         transposed_up},
        {"a file dropped on the view", [&] { drop_files(view->window(), {file}); }, transposed_up},
        {"a loaded configuration",
         [&] {
             click(IDOK);
             load([](SpectrumSettings& s) { s.transpose = 1; });
         },
         transposed_up},
    };
    for (const auto& w : ways) {
        open();
        UpdateWindow(view->window());
        hover(61);
        ASSERT_EQ(tooltip_text(), at_440) << w.way;
        type(IDC_PITCH, L"415");
        ASSERT_EQ(tooltip_text(), L"C#5\r\n522.9 Hz") << w.way;
        w.act();
        EXPECT_EQ(tooltip_text(), w.shown) << w.way;
        if (dialog()) click(IDCANCEL);
        load([](SpectrumSettings&) {});
    }
    // "Tooltips" unchecked: no tooltip for the note under the mouse, whether it moves or not.
    open();
    UpdateWindow(view->window());
    hover(61);
    ASSERT_EQ(view->hover_note(), 61);
    click(IDC_TOOLTIPS);
    EXPECT_EQ(view->hover_note(), -1);
}

TEST_F(OptionsDialogTest, AViewDestroyedWithItsDialogOpenTakesTheDialogAlong) {
    const HWND d = open();
    click(IDC_TOP_LABELS);
    spin(IDC_FFT_SIZE_SPIN, true);
    const std::vector<uint8_t> changed = blob();
    ASSERT_NE(changed, before_open);
    DestroyWindow(view->window());
    pump(20);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_FALSE(dialog());
    EXPECT_TRUE(modeless().empty());
    EXPECT_EQ(blob(), changed);
    // The fixture checks that no window, font or bitmap is left over.
}

}  // namespace
}  // namespace quenby::test
