// The UTF-8 dialog calls on real controls: what goes in as UTF-8 is what the control holds
// as UTF-16, and comes back out unchanged.
#include <gtest/gtest.h>

#include <string>

#include "orvex/shared/shared.h"

namespace {

using orvex::string8;

constexpr UINT edit_id = 100;
constexpr UINT list_id = 101;

class DialogText : public ::testing::Test {
protected:
    void SetUp() override {
        // These tests drive real controls, so the seam must be off; with it on, the u-calls answer
        // from a script instead.
        ASSERT_FALSE(shared_seam_enabled());
        // A hidden STATIC window acts as the dialog parent. The child ids go in the menu
        // parameter, which is how Win32 gives child windows the ids that the dialog-item calls
        // look up.
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        edit_ =
            CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 300, 24, parent_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(edit_id)), GetModuleHandleW(nullptr), nullptr);
        list_ =
            CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE, 0, 30, 300, 200, parent_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(list_id)), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(edit_, nullptr);
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override {
        // Destroying the parent also destroys its child controls.
        if (parent_) DestroyWindow(parent_);
    }

    std::wstring control_text(HWND control) {
        // One extra unit for the terminating zero that GetWindowTextW writes; the string is then
        // cut to the count the call returns.
        std::wstring text(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(size_t(GetWindowTextW(control, text.data(), int(text.size()))));
        return text;
    }

    HWND parent_ = nullptr;
    HWND edit_ = nullptr;
    HWND list_ = nullptr;
};

struct TextCase {
    const char* utf8;
    const wchar_t* utf16;
};

// Each UTF-8 input is paired with the UTF-16 the control must hold: empty, ASCII, two- and
// three-byte sequences, a character that needs a surrogate pair, and text with % and brackets that
// must pass through untouched.
const TextCase texts[] = {
    {"", L""},
    {"plain text", L"plain text"},
    {"Gr\xC3\xBC\xC3\x9F"
     "e",
     L"Gr\u00FC\u00DFe"},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L"\u65E5\u672C\u8A9E"},
    {"note \xF0\x9F\x8E\xB5 here", L"note \U0001F3B5 here"},
    {"%artist% - [%album%]", L"%artist% - [%album%]"},
};

// Checks both directions: the control holds the expected UTF-16, and reading it back gives the
// original UTF-8 bytes.
TEST_F(DialogText, SetAndGetRoundTrip) {
    for (const auto& t : texts) {
        ASSERT_TRUE(uSetDlgItemText(parent_, edit_id, t.utf8));
        EXPECT_EQ(control_text(edit_), t.utf16) << t.utf8;
        string8 back;
        ASSERT_TRUE(uGetDlgItemText(parent_, edit_id, back));
        EXPECT_EQ(back.str(), t.utf8);
    }
}

TEST_F(DialogText, LongTextComesBackWhole) {
    // 2000 repeats of five bytes give 10000 bytes of UTF-8 and 8000 UTF-16 units, so the read has
    // to return text far longer than the short cases.
    std::string long_text;
    for (int i = 0; i < 2000; ++i)
        long_text +=
            "\xC3\xA9"
            "abc";
    ASSERT_TRUE(uSetDlgItemText(parent_, edit_id, long_text.c_str()));
    string8 back;
    ASSERT_TRUE(uGetDlgItemText(parent_, edit_id, back));
    EXPECT_EQ(back.str(), long_text);
}

TEST_F(DialogText, MissingControlFailsAndLeavesTheOutputAlone) {
    string8 out("before");
    // 999 is no child of the parent, so both calls fail and out keeps its old content.
    EXPECT_FALSE(uGetDlgItemText(parent_, 999, out));
    EXPECT_EQ(out.str(), "before");
    EXPECT_FALSE(uSetDlgItemText(parent_, 999, "x"));
}

TEST_F(DialogText, NullTextClearsTheControl) {
    ASSERT_TRUE(uSetDlgItemText(parent_, edit_id, "something"));
    // A null text is accepted and empties the edit control.
    ASSERT_TRUE(uSetDlgItemText(parent_, edit_id, nullptr));
    EXPECT_EQ(control_text(edit_), L"");
}

TEST_F(DialogText, MessageTextIsConverted) {
    // The list box has no LBS_SORT style, so items keep the order they were added in and
    // LB_ADDSTRING returns indexes 0 and 1.
    EXPECT_EQ(uSendDlgItemMessageText(parent_, list_id, LB_ADDSTRING, 0,
                                      "Gr\xC3\xBC\xC3\x9F"
                                      "e"),
              0);
    EXPECT_EQ(uSendDlgItemMessageText(parent_, list_id, LB_ADDSTRING, 0, "\xE6\x97\xA5\xE6\x9C\xAC"), 1);
    wchar_t item[64] = {};
    SendMessageW(list_, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, L"Gr\u00FC\u00DFe");
    SendMessageW(list_, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, L"\u65E5\u672C");
    // The answer of the message comes back: LB_FINDSTRINGEXACT finds by the converted text.
    EXPECT_EQ(uSendDlgItemMessageText(parent_, list_id, LB_FINDSTRINGEXACT, WPARAM(-1), "\xE6\x97\xA5\xE6\x9C\xAC"), 1);
}

// FW_BOLD is 700, so the weight carries over unchanged, while the face name is converted to UTF-8.
TEST(FontDescription, LogfontRoundTrip) {
    LOGFONTW lf{};
    lf.lfHeight = -14;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy(lf.lfFaceName, L"Caf\u00E9 Sans");
    t_font_description d = t_font_description::g_from_logfont(lf);
    EXPECT_EQ(d.m_height, -14);
    EXPECT_EQ(d.m_weight, 700);
    EXPECT_EQ(d.m_italic, 1);
    EXPECT_STREQ(d.m_facename, "Caf\xC3\xA9 Sans");
    // The face name starts at byte 10 of the stored block.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d) + 10), "Caf\xC3\xA9 Sans");

    // The round trip through a real HFONT checks that the description builds a font and reads back
    // the same height, weight and face.
    HFONT font = d.create();
    ASSERT_NE(font, nullptr);
    t_font_description again = t_font_description::g_from_font(font);
    // The font is released as soon as it has been read back.
    DeleteObject(font);
    EXPECT_EQ(again.m_height, -14);
    EXPECT_EQ(again.m_weight, 700);
    EXPECT_STREQ(again.m_facename, "Caf\xC3\xA9 Sans");
}

TEST(FontDescription, LongFaceNameIsCutBetweenCharacters) {
    LOGFONTW lf{};
    // LF_FACESIZE - 1 is 31 characters, which is 93 bytes in UTF-8, more than the UTF-8 face field
    // can hold.
    for (int i = 0; i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = L'\u65E5';  // 3 bytes each in UTF-8
    t_font_description d = t_font_description::g_from_logfont(lf);
    const std::string face(d.m_facename);
    EXPECT_EQ(face.size(), 63u);  // 21 whole characters fit before the terminating zero
    // A size divisible by 3 shows the cut fell between characters, never inside one.
    EXPECT_EQ(face.size() % 3, 0u);
}

}  // namespace
