// The dialog base with a template of the test program: binding, modal results, modeless
// registration and reshowing, minimum tracking size.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "host/component_client.h"
#include "kestrova/ui/dialog.h"
#include "orvex/core/host.h"
#include "orvex/core/modeless_dialogs.h"
#include "orvex/core/service_registry.h"
#include "tests/gui/dialog_driver.h"

namespace kestrova {
namespace {

using namespace orvex::test_gui;

// Resource id of the dialog template built into the test executable. It is found through the
// module handle that SetUp passes to component_entry.
constexpr uint16_t test_template = 200;

class TestDialog : public Dialog {
public:
    // Records every message and checks that hwnd is already set when WM_INITDIALOG arrives. In
    // modal mode, OK or Cancel ends the dialog with the button id as its result. Returning 0
    // leaves everything else to the base class and the default handling.
    INT_PTR handle_message(HWND window, UINT message, WPARAM wparam, LPARAM) override {
        messages.push_back(message);
        if (message == WM_INITDIALOG) saw_hwnd_at_init = hwnd == window;
        if (message == WM_COMMAND && modal && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL))
            EndDialog(window, LOWORD(wparam));
        return 0;
    }
    std::vector<UINT> messages;
    bool saw_hwnd_at_init = false;
};

class DialogBase : public ::testing::Test {
protected:
    // A fresh Host per test gives each test an empty modeless-dialog list, and TearDown destroys
    // it.
    void SetUp() override {
        // The dialogs register with the host's own modeless-dialog manager.
        host_ = std::make_unique<orvex::core::Host>();
        // Templates load from the module the component entry was given: here, this program.
        orvex::component_entry(&host_->registry(), GetModuleHandleW(nullptr), 78);
    }
    void TearDown() override { host_.reset(); }
    // The handles currently registered with the host's modeless-dialog manager.
    const std::vector<HWND>& registered() { return host_->modeless_dialogs().dialogs(); }
    std::unique_ptr<orvex::core::Host> host_;
};

// WhenShown clicks the button once the window titled "Dialog base" appears. show maps IDOK to true
// and IDCANCEL to false. hwnd must be null again after the window is destroyed, and a modal run
// must never register.
TEST_F(DialogBase, ModalShowAnswersTrueOnlyForOk) {
    struct Case {
        int button;
        bool result;
    } cases[] = {{IDOK, true}, {IDCANCEL, false}};
    for (const Case& c : cases) {
        TestDialog dialog;
        WhenShown when("Dialog base", [&](HWND window) { click(window, c.button); });
        EXPECT_EQ(dialog.show(test_template, nullptr), c.result) << c.button;
        EXPECT_TRUE(dialog.saw_hwnd_at_init);
        EXPECT_EQ(dialog.hwnd, nullptr) << "cleared at WM_DESTROY";
        EXPECT_TRUE(registered().empty()) << "modal dialogs are not registered";
    }
}

// A modeless show returns true at once with the window visible and registered. A second show while
// it is open returns false, keeps the same window and moves it back onto the desktop.
TEST_F(DialogBase, ModelessShowRegistersAndReshowsOnScreen) {
    TestDialog dialog;
    dialog.modal = false;
    ASSERT_TRUE(dialog.show(test_template, nullptr));
    HWND window = dialog.hwnd;
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(registered(), std::vector<HWND>{window});

    // Half outside the left edge of the desktop: the next show brings it fully back.
    RECT before;
    GetWindowRect(window, &before);
    const int width = before.right - before.left, height = before.bottom - before.top;
    // Puts the left edge half a width left of the virtual screen. Example: for a 400-pixel-wide
    // window on a virtual screen starting at 0, left is -200, and after the reshow left must be 0
    // with width and height unchanged.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN) - width / 2;
    MoveWindow(window, left, 100, width, height, TRUE);
    EXPECT_FALSE(dialog.show(test_template, nullptr)) << "already open";
    EXPECT_EQ(dialog.hwnd, window);
    RECT after;
    GetWindowRect(window, &after);
    EXPECT_EQ(after.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(after.right - after.left, width);
    EXPECT_EQ(after.bottom - after.top, height);

    // Destroying the window from outside must unregister it and clear hwnd; the assertions below
    // rely on the dialog seeing WM_DESTROY.
    DestroyWindow(window);
    EXPECT_TRUE(registered().empty());
    EXPECT_EQ(dialog.hwnd, nullptr);
}

// While both minimums are zero, the values sent in (11, 22) come back untouched. Setting one
// minimum overrides only its own axis: the width becomes 300 while the height stays 22, until the
// height is set as well.
TEST_F(DialogBase, MinimumTrackingSizeOnlyWhenSet) {
    TestDialog dialog;
    dialog.modal = false;
    ASSERT_TRUE(dialog.show(test_template, nullptr));
    MINMAXINFO info{};
    info.ptMinTrackSize = POINT{11, 22};
    SendMessageW(dialog.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 11);
    EXPECT_EQ(info.ptMinTrackSize.y, 22);
    dialog.min_track_width = 300;
    SendMessageW(dialog.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 300);
    EXPECT_EQ(info.ptMinTrackSize.y, 22);
    dialog.min_track_height = 200;
    SendMessageW(dialog.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.y, 200);
    DestroyWindow(dialog.hwnd);
}

// A bare combo box tests the helper on its own. get_combo_item_text returns the UTF-16 item as
// UTF-8 and overwrites out on success, including with an empty string for the empty item. It
// returns false for index 3, past the last item.
TEST_F(DialogBase, ComboItemTextAsUtf8) {
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(combo, nullptr);
    for (const wchar_t* text : {L"Auto radio", L"", L"Caf\u00e9 \u00e9t\u00e9"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    std::string out = "unchanged";
    EXPECT_TRUE(get_combo_item_text(combo, 0, out));
    EXPECT_EQ(out, "Auto radio");
    EXPECT_TRUE(get_combo_item_text(combo, 1, out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(get_combo_item_text(combo, 2, out));
    EXPECT_EQ(out, "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(get_combo_item_text(combo, 3, out));
    DestroyWindow(combo);
}

}  // namespace
}  // namespace kestrova
