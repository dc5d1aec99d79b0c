// The host's preferences dialog with the real kestrova page in it.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>

#include "kestrova/ui/resource.h"
#include "orvex/app/preferences_dialog.h"
#include "tests/gui/screenshot.h"
#include "tests/kestrova/ui/page_fixture.h"

namespace kestrova::ui_test {
namespace {

using namespace orvex::test_gui;
using orvex::app::PreferencesDialog;
using Names = std::vector<std::string>;

// Runs the page inside the host's PreferencesDialog instead of the bare frame; the dialog is
// created on first use, parented to frame_.
class HostPreferences : public KestrovaPage {
protected:
    // The dialog goes first, so it and its page window are gone before the base TearDown destroys
    // frame_ and shuts the components down.
    void TearDown() override {
        dialog_.reset();
        KestrovaPage::TearDown();
    }
    PreferencesDialog& dialog() {
        if (!dialog_) dialog_ = std::make_unique<PreferencesDialog>(frame_, *components_);
        return *dialog_;
    }
    HWND kestrova_page() { return dialog().page_window(); }
    // Flattens the tree into one string per item, for example a "Tools" node with a child
    // "Kestrova" gives "Tools", "  Kestrova".
    std::vector<std::string> tree_texts() {
        std::vector<std::string> out;
        HWND tree = GetDlgItem(dialog().window(), orvex::app::prefs_tree);
        // Depth first, children indented by two spaces.
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = TreeView_GetNextSibling(tree, item)) {
                // The text buffer holds 127 characters plus the terminator; a longer item text
                // would arrive cut.
                wchar_t text[128] = {};
                TVITEMW tv{};
                tv.mask = TVIF_TEXT;
                tv.hItem = item;
                tv.pszText = text;
                tv.cchTextMax = 128;
                TreeView_GetItem(tree, &tv);
                out.push_back(std::string(size_t(depth) * 2, ' ') + to_utf8(text));
                // Visiting the first child before moving on to the next sibling gives depth-first
                // order with each child right under its parent.
                walk(TreeView_GetChild(tree, item), depth + 1);
            }
        };
        walk(TreeView_GetRoot(tree), 0);
        return out;
    }
    std::unique_ptr<PreferencesDialog> dialog_;
};

TEST_F(HostPreferences, OpensAtThePageUnderTheToolsBranch) {
    ASSERT_TRUE(dialog().open(page_guid));
    EXPECT_EQ(window_text(dialog().window()), "Preferences");
    EXPECT_EQ(dialog().current_page(), page_guid);
    EXPECT_EQ(dialog().current_name(), "Kestrova");
    EXPECT_EQ(tree_texts(), (Names{"Components", "Tools", "  Kestrova"}));
    ASSERT_TRUE(IsWindow(kestrova_page()));
    EXPECT_EQ(GetParent(kestrova_page()), dialog().window());
    EXPECT_TRUE(IsWindowVisible(kestrova_page()));
    EXPECT_FALSE(dialog().apply_enabled());
    // Help is enabled for the kestrova page; the next test shows it disabled on the host's own
    // Components page.
    EXPECT_TRUE(enabled(dialog().window(), IDHELP));
    // An unknown page leaves the dialog where it is.
    EXPECT_FALSE(dialog().open(orvex::make_guid("{00000000-1111-2222-3333-444444444444}")));
    EXPECT_EQ(dialog().current_page(), page_guid);
}

TEST_F(HostPreferences, ComponentsListsTheLoadedComponentsWithVersions) {
    ASSERT_TRUE(dialog().open(orvex::preferences_branch::components));
    // The Components branch is drawn by the host itself, so no component page window exists.
    EXPECT_EQ(dialog().page_window(), nullptr);
    HWND list = GetDlgItem(dialog().window(), orvex::app::prefs_components_list);
    EXPECT_TRUE(IsWindowVisible(list));
    // A row holds the DLL file name, the component name and its version, separated by tabs.
    EXPECT_EQ(list_rows(list), Names{"kestrova.dll\tKestrova\t0.1.5"});
    EXPECT_FALSE(enabled(dialog().window(), IDHELP)) << "the host's own pages have no help";
}

TEST_F(HostPreferences, ApplyFollowsThePageStateAndStores) {
    store({{pool("Jazz")}, "Auto*", 0, 0, 0});
    dialog().open(page_guid);
    type(kestrova_page(), IDC_PATTERNS, "Auto*;Mix");
    // Apply follows the page's changed state rather than whether anything was typed, so typing
    // back the stored pattern disables it again.
    EXPECT_TRUE(dialog().apply_enabled());
    type(kestrova_page(), IDC_PATTERNS, "Auto*");
    EXPECT_FALSE(dialog().apply_enabled()) << "typed back";
    type(kestrova_page(), IDC_MAX_ITEMS, "7");
    EXPECT_TRUE(dialog().apply_enabled());
    click(dialog().window(), orvex::app::prefs_apply);
    EXPECT_FALSE(dialog().apply_enabled());
    // stored() reads the component's configuration, so the new 7 shows that Apply reached the
    // component.
    EXPECT_EQ(stored().max_items, 7);
    // OK applies what changed since and closes.
    type(kestrova_page(), IDC_MAX_ITEMS, "8");
    dialog().press_ok();
    EXPECT_FALSE(dialog().is_open());
    EXPECT_EQ(stored().max_items, 8);
}

TEST_F(HostPreferences, CancelAndTheCloseBoxDropEveryEdit) {
    store({{pool("Jazz")}, "Auto*", 1, 0, 0});
    dialog().open(page_guid);
    type(kestrova_page(), IDC_MAX_ITEMS, "9");
    // Cancel discards the edit: the stored value stays 1 and the reopened page shows 1.
    dialog().press_cancel();
    EXPECT_FALSE(dialog().is_open());
    EXPECT_EQ(stored().max_items, 1);

    dialog().open(page_guid);
    EXPECT_EQ(text_of(kestrova_page(), IDC_MAX_ITEMS), "1");
    type(kestrova_page(), IDC_MAX_ITEMS, "9");
    // The close box behaves like Cancel.
    SendMessageW(dialog().window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog().is_open());
    EXPECT_EQ(stored().max_items, 1);
}

TEST_F(HostPreferences, LeavingThePageDestroysItsWindowAndAsksAboutChanges) {
    store({{pool("Jazz")}, "Auto*", 1, 0, 0});
    dialog().open(page_guid);
    // The handle is kept so the test can check that leaving the page destroyed this window.
    HWND first = kestrova_page();
    // Unchanged: leaves without asking.
    dialog().open(orvex::preferences_branch::components);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(dialog().page_window(), nullptr);
    EXPECT_TRUE(new_records().empty());

    struct Case {
        int answer;
        bool stays;
        int stored_items;
    } cases[] = {{IDCANCEL, true, 1}, {IDNO, false, 1}, {IDYES, false, 5}};
    for (const Case& c : cases) {
        dialog().open(page_guid);
        type(kestrova_page(), IDC_MAX_ITEMS, "5");
        // Drains older records, so the comparison below sees only the box raised when leaving the
        // page.
        new_records();
        shared_seam_answer_message_box(c.answer);
        dialog().open(orvex::preferences_branch::tools);
        EXPECT_EQ(new_records(), Names{"uMessageBox\tThe page \"Kestrova\" has changes that are not applied. Apply "
                                       "them?\tPreferences\t35"})
            << c.answer;
        EXPECT_EQ(dialog().current_page() == page_guid, c.stays) << c.answer;
        EXPECT_EQ(stored().max_items, c.stored_items) << c.answer;
        if (c.stays) {
            // Typing the stored 1 back makes the page unchanged, so this leave raises no box.
            type(kestrova_page(), IDC_MAX_ITEMS, "1");  // back to the stored value: leaves freely
            dialog().open(orvex::preferences_branch::tools);
            EXPECT_EQ(dialog().current_page(), orvex::preferences_branch::tools);
        }
    }
}

TEST_F(HostPreferences, HelpOpensThePagesHelpThroughTheShell) {
    dialog().open(page_guid);
    // The seam answers the next shell call with 42; with this answer the click leaves only the
    // shell record, without an error box.
    shared_seam_answer_shell_execute(42);
    new_records();
    click(dialog().window(), IDHELP);
    Names records = new_records();
    ASSERT_EQ(records.size(), 1u);
    // rfind with position 0 is a prefix test: the record must start with an "open" shell call.
    EXPECT_EQ(records[0].rfind("uShellExecute\topen\t", 0), 0u) << records[0];
    EXPECT_NE(records[0].find("components\\help\\kestrova_help.html\t"), std::string::npos) << records[0];

    shared_seam_answer_shell_execute(2);  // file not found
    click(dialog().window(), IDHELP);
    records = new_records();
    // The earlier shell call is still in the returned list, so the error box is the second record.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].rfind("uMessageBox\tUnable to open the help: ", 0), 0u) << records[1];
}

TEST_F(HostPreferences, RepeatedOpeningAndLeavingLeaksNothing) {
    store({{pool("Jazz"), pool("Rock")}, "Auto*", 1, 2, 3});
    dialog().open(page_guid);
    dialog().press_cancel();
    // The baseline is taken after one full open and cancel, so whatever the first opening creates
    // once stays outside the comparison.
    const DWORD user_before = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 5; ++i) {
        dialog().open(page_guid);
        dialog().open(orvex::preferences_branch::components);
        dialog().press_cancel();
    }
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user_before);
}

TEST_F(HostPreferences, Screenshot) {
    // With a playlist present, the patterns combo has an entry in the picture.
    host_->playlists().create_playlist("Auto radio", 10, orvex::infinite32);
    store({{pool("Classical", "%album%", 1), pool("Electronic", "%artist%", 2), pool("Jazz evening", "%album%", 3),
            pool("Rock", "%album%", 4)},
           "Auto*",
           5,
           0,
           2});
    dialog().open(page_guid);
    // Gives the dialog time to paint before it is captured.
    pump(300);
    const char* dir = std::getenv("ORVEX_SCREENSHOT_DIR");
    // Without ORVEX_SCREENSHOT_DIR the picture goes into the test's temporary profile folder.
    std::wstring path = to_wide(dir ? dir : profile_.path()) + L"\\preferences_dialog.png";
    ASSERT_TRUE(save_png(dialog().window(), path));
    RECT client;
    GetClientRect(dialog().window(), &client);
    SIZE size = png_size(path);
    // The saved image must have exactly the size of the dialog's client area.
    EXPECT_EQ(size.cx, client.right);
    EXPECT_EQ(size.cy, client.bottom);
}

}  // namespace
}  // namespace kestrova::ui_test
