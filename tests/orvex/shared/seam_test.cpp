/*
 * With the seam switched on, the shared dialog calls show nothing: each takes the next answer
 * queued by a shared_seam_answer_* call and appends a tab-separated record of its arguments. The
 * message, file, colour and font calls act as cancelled when no answer is left. The fixture resets
 * and enables the seam before each test and resets and disables it after, so later tests that need
 * real windows find it off. Records are read back by index up to shared_seam_record_count, and
 * shared_seam_reset clears both the records and the queued answers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orvex/shared/shared.h"

namespace {

using orvex::string8;

class Seam : public ::testing::Test {
protected:
    void SetUp() override {
        shared_seam_reset();
        shared_seam_enable(true);
    }
    void TearDown() override {
        shared_seam_reset();
        shared_seam_enable(false);
    }
    static std::vector<std::string> records() {
        std::vector<std::string> out;
        for (size_t i = 0; i < shared_seam_record_count(); ++i) out.emplace_back(shared_seam_record(i));
        return out;
    }
};

// Expects the seam off on entry, as Seam's TearDown leaves it.
TEST(SeamSwitch, IsOffUntilEnabled) {
    EXPECT_FALSE(shared_seam_enabled());
    shared_seam_enable(true);
    EXPECT_TRUE(shared_seam_enabled());
    shared_seam_enable(false);
    EXPECT_FALSE(shared_seam_enabled());
}

TEST_F(Seam, MessageBoxesTakeTheScriptedButtonsInOrder) {
    shared_seam_answer_message_box(IDNO);
    shared_seam_answer_message_box(IDYES);
    EXPECT_EQ(uMessageBox(nullptr, "Delete the pool?", "Kestrova", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(uMessageBox(nullptr, "Unsupported format or corrupted file", "Quenby", MB_ICONERROR), IDYES);
    // Nothing scripted is left: as if the user cancelled.
    EXPECT_EQ(uMessageBox(nullptr, "More", nullptr, MB_OK), IDCANCEL);
    // The last field is the style in decimal: MB_YESNO (4) plus MB_ICONQUESTION (32) gives 36,
    // MB_ICONERROR alone gives 16 and MB_OK gives 0. A null caption is written as (null).
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "uMessageBox\tDelete the pool?\tKestrova\t36",
                             "uMessageBox\tUnsupported format or corrupted file\tQuenby\t16",
                             "uMessageBox\tMore\t(null)\t0",
                         }));
}

TEST_F(Seam, FileDialogRecordsItsArgumentsAndAnswersThePath) {
    shared_seam_answer_file_dialog(
        "C:\\presets\\Br\xC3\xBC"
        "cke.cfg");
    // A null answer is queued as a cancel, so the second dialog returns 0.
    shared_seam_answer_file_dialog(nullptr);
    string8 chosen;
    EXPECT_NE(uGetOpenFileName(nullptr, "All files|*.*|Configuration files (*.cfg)|*.cfg", 1, "cfg", nullptr, nullptr,
                               chosen, false),
              0);
    EXPECT_EQ(chosen.str(),
              "C:\\presets\\Br\xC3\xBC"
              "cke.cfg");

    string8 cancelled("unchanged");
    EXPECT_EQ(
        uGetOpenFileName(nullptr, "Configuration files (*.cfg)|*.cfg", 2, "cfg", "Export", "C:\\", cancelled, true), 0);
    // A cancelled dialog leaves the output string as it was.
    EXPECT_EQ(cancelled.str(), "unchanged");
    // Nothing is queued any more, so this call also returns 0.
    EXPECT_EQ(uGetOpenFileName(nullptr, nullptr, 0, nullptr, nullptr, nullptr, cancelled, false), 0);

    // After the name come the filter text as given and the filter index, then the remaining text
    // arguments with null written as (null), then the final bool as 0 or 1.
    EXPECT_EQ(records(),
              (std::vector<std::string>{
                  "uGetOpenFileName\tAll files|*.*|Configuration files (*.cfg)|*.cfg\t1\tcfg\t(null)\t(null)\t0",
                  "uGetOpenFileName\tConfiguration files (*.cfg)|*.cfg\t2\tcfg\tExport\tC:\\\t1",
                  "uGetOpenFileName\t(null)\t0\t(null)\t(null)\t(null)\t0",
              }));
}

TEST_F(Seam, ColourPickerChangesTheColourOnlyWhenAccepted) {
    DWORD custom[16] = {};
    DWORD colour = 0x00112233;
    // Two answers: the first is accepted with a new colour, and the second is refused, so its
    // colour is never applied.
    shared_seam_answer_color(true, 0x00FF8000);
    shared_seam_answer_color(false, 0x00000001);
    EXPECT_TRUE(uChooseColor(&colour, nullptr, custom));
    EXPECT_EQ(colour, 0x00FF8000u);
    EXPECT_FALSE(uChooseColor(&colour, nullptr, custom));
    EXPECT_EQ(colour, 0x00FF8000u);
    EXPECT_FALSE(uChooseColor(&colour, nullptr, nullptr));  // nothing scripted
    EXPECT_FALSE(uChooseColor(nullptr, nullptr, custom));   // no colour to edit: not even recorded
    // Each record holds the colour as it was before the call, in eight hex digits. The call with a
    // null colour adds none, so there are three records.
    EXPECT_EQ(records(),
              (std::vector<std::string>{"uChooseColor\t00112233", "uChooseColor\t00FF8000", "uChooseColor\t00FF8000"}));
}

TEST_F(Seam, FontPickerReplacesTheDescriptionWhenAccepted) {
    t_font_description font;
    font.m_height = -12;
    std::strcpy(font.m_facename, "Tahoma");
    t_font_description answer;
    answer.m_height = -20;
    answer.m_weight = 700;
    answer.m_italic = 1;
    std::strcpy(answer.m_facename, "Courier New");

    // Queued in order: accept with answer, refuse, then accept with no replacement.
    shared_seam_answer_font(true, &answer);
    shared_seam_answer_font(false, &font);
    shared_seam_answer_font(true, nullptr);  // accepted without a change
    EXPECT_TRUE(font.popup_dialog(nullptr));
    // memcmp compares every byte of the description, the face buffer included.
    EXPECT_EQ(std::memcmp(&font, &answer, sizeof font), 0);
    EXPECT_FALSE(font.popup_dialog(nullptr));
    EXPECT_TRUE(font.popup_dialog(nullptr));
    EXPECT_EQ(std::memcmp(&font, &answer, sizeof font), 0);
    EXPECT_FALSE(font.popup_dialog(nullptr));  // nothing scripted
    // Each call records the face name and height it was called with, the unscripted last call
    // included.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "t_font_description::popup_dialog\tTahoma\t-12",
                             "t_font_description::popup_dialog\tCourier New\t-20",
                             "t_font_description::popup_dialog\tCourier New\t-20",
                             "t_font_description::popup_dialog\tCourier New\t-20",
                         }));
}

TEST_F(Seam, ModalGuardFollowsTheScriptUntilReset) {
    EXPECT_TRUE(ModalDialog_CanCreateNew());
    // Forces ModalDialog_CanCreateNew to return false. Every call is recorded, the one made before
    // the script included.
    shared_seam_set_modal_guard(false);
    EXPECT_FALSE(ModalDialog_CanCreateNew());
    EXPECT_FALSE(ModalDialog_CanCreateNew());
    ModalDialog_PokeExisting();
    EXPECT_EQ(records(), (std::vector<std::string>{"ModalDialog_CanCreateNew", "ModalDialog_CanCreateNew",
                                                   "ModalDialog_CanCreateNew", "ModalDialog_PokeExisting"}));
    shared_seam_reset();
    // Reset drops the forced value, so the guard is back to true.
    EXPECT_TRUE(ModalDialog_CanCreateNew());
}

TEST_F(Seam, ShellExecuteTakesTheScriptedResult) {
    // The scripted result comes back as the HINSTANCE value.
    shared_seam_answer_shell_execute(42);
    HINSTANCE result =
        uShellExecute(nullptr, "open", "C:\\components\\help\\kestrova_help.html", nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 42);
    // The two null arguments appear as (null), and the last field is SW_SHOWNORMAL, which is 1.
    EXPECT_EQ(
        records(),
        (std::vector<std::string>{"uShellExecute\topen\tC:\\components\\help\\kestrova_help.html\t(null)\t(null)\t1"}));
}

TEST_F(Seam, ControlCharactersKeepARecordOnOneLine) {
    // Tab, CR and LF inside a text are written as backslash escapes, so the raw tabs in a record
    // are field separators.
    uMessageBox(nullptr, "first\tsecond\r\nthird", "caption", MB_OK);
    EXPECT_EQ(records(), (std::vector<std::string>{"uMessageBox\tfirst\\tsecond\\r\\nthird\tcaption\t0"}));
}

TEST_F(Seam, RecordsAreKeptUntilReset) {
    uMessageBox(nullptr, "one", "c", MB_OK);
    // The pointer is taken before 100 more records are added and must still read the same text
    // afterwards.
    const char* first = shared_seam_record(0);
    for (int i = 0; i < 100; ++i) uMessageBox(nullptr, "more", "c", MB_OK);
    EXPECT_STREQ(first, "uMessageBox\tone\tc\t0");  // earlier texts stay valid as records grow
    EXPECT_EQ(shared_seam_record_count(), 101u);
    // Index 101 equals the count, one past the last record, and yields null.
    EXPECT_EQ(shared_seam_record(101), nullptr);
    shared_seam_answer_message_box(IDYES);
    shared_seam_reset();
    EXPECT_EQ(shared_seam_record_count(), 0u);
    // Reset dropped the queued IDYES, so the box acts as cancelled.
    EXPECT_EQ(uMessageBox(nullptr, "after reset", "c", MB_YESNO), IDCANCEL);  // answers were cleared too
}

TEST(BugCheck, ReportsAndEndsTheProcess) {
    // The block runs in a child process. Enabling the seam there keeps uBugCheck from opening a
    // real box, and the child must exit with code 3 and write Internal error to stderr.
    EXPECT_EXIT(
        {
            shared_seam_enable(true);  // no message box in the child
            uBugCheck();
        },
        ::testing::ExitedWithCode(3), "Internal error");
}

}  // namespace
