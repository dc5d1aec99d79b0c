// Element instances and panels as the host drives them: instantiate, configuration,
// deferred release, bump and its flash, notifications, fonts, menus.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/panel.h"
#include "quenby/display/activation_flash.h"
#include "quenby/display/element.h"
#include "quenby/display/panel.h"
#include "quenby/display/registration.h"
#include "quenby/settings/element_config.h"
#include "quenby/settings/presets.h"
#include "tests/gui/screenshot.h"
#include "tests/quenby/display/view_fixture.h"

namespace quenby::test {
namespace {

// Stands in for the host's side of one element instance. Each activation request appends this
// callback's name to the shared log, so a test reads the order in which bump asked the instances;
// `refs` follows add_ref and release, so a test can check that an instance gave back every
// reference it took. Fonts are made only for the default-font guid and kept until the test deletes
// them.
class FakeCallback final : public orvex::ui_element_instance_callback {
public:
    explicit FakeCallback(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~FakeCallback() {
        if (font) DeleteObject(font);
    }
    // The counter returns the new count and frees nothing; a final value of 0 means every add_ref
    // was matched by a release.
    int add_ref() noexcept override { return ++refs; }
    int release() noexcept override { return --refs; }
    bool request_activation(orvex::ui_element_instance*) override {
        log_->push_back(name_);
        return activatable;
    }
    bool is_edit_mode_enabled() override { return edit_mode; }
    // Every query is counted, including those for other guids, so a test can prove that a
    // notification asked for no font at all.
    HFONT query_font(const orvex::guid& what) override {
        ++font_queries;
        if (what != orvex::ui_font::default_font) return nullptr;
        // The font is built once and then reused. A test that changes `height` must also delete
        // and null `font`, or the old font comes back.
        if (!font) {
            LOGFONTW lf{};
            lf.lfHeight = height;
            lstrcpyW(lf.lfFaceName, L"Tahoma");
            font = CreateFontIndirectW(&lf);
        }
        return font;
    }
    int refs = 0;
    bool activatable = true;
    bool edit_mode = false;
    int font_queries = 0;
    // A logical height that scale_font_height turns into -8, as the FontScaling cases show.
    LONG height = -11;
    HFONT font = nullptr;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// A font manager held by the fixture: add_ref and release always return 1 and free nothing, so a
// raw pointer to it can go into the host's registry. get_font records each index it is asked for
// and always answers a height-20 Tahoma. The listener list shows whether the panel registered and
// later deregistered itself.
class FakeFonts final : public orvex::panel_font_manager {
public:
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    void get_font(uint32_t which, tagLOGFONTW& out) override {
        asked.push_back(which);
        LOGFONTW lf{};
        lf.lfHeight = 20;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        out = lf;
    }
    void register_listener(orvex::panel_font_listener* l) override { listeners.push_back(l); }
    void deregister_listener(orvex::panel_font_listener* l) override { std::erase(listeners, l); }
    std::vector<uint32_t> asked;
    std::vector<orvex::panel_font_listener*> listeners;
};

// Each node is held by a service_ptr_t, so the nodes stay alive until the test clears this vector,
// which it does before finishing the panel.
class CollectMenu final : public orvex::panel_menu_hook {
public:
    void add_node(orvex::panel_menu_node* node) override { nodes.emplace_back(node); }
    std::vector<orvex::service_ptr_t<orvex::panel_menu_node>> nodes;
};

// Reads the first four bytes of the settings' font field as a native int32. memcpy is used because
// a byte array gives no alignment for a direct int32 read.
int32_t font_height(const SpectrumSettings& s) {
    int32_t h;
    std::memcpy(&h, s.font.data(), 4);
    return h;
}

class Hosting : public ViewFixture {
protected:
    orvex::ui_element_v2& element() { return spectrum_element(); }

    // A null config goes straight to instantiate. Every instance gets the same 480×200 size, so
    // the window rectangles that the tests compare are predictable.
    orvex::service_ptr_t<orvex::ui_element_instance> add(FakeCallback& callback,
                                                         orvex::ui_element_config* config = nullptr) {
        auto instance = element().instantiate(parent(), config, &callback);
        place(instance->get_wnd(), 480, 200);
        return instance;
    }
    // The static_cast is correct only for instances made by spectrum_element(), which is where
    // every instance in these tests comes from.
    static SpectrumElementInstance& as_instance(orvex::ui_element_instance* i) {
        return *static_cast<SpectrumElementInstance*>(i);
    }
    // Lets the host drop its references and runs the deferred releases.
    void drop(orvex::service_ptr_t<orvex::ui_element_instance>& instance) {
        // The last release only queues the destruction on the main thread
        // (LastReleaseDestroysTheWindowOnlyAfterTheCallReturns shows one pending job). Without the
        // drain, the window and the live count would outlast the test.
        instance.release();
        host().main_thread().drain();
    }
    // The overlay's screen rectangle, when it is shown.
    static bool overlay_visible(RECT& r) {
        // overlay() is null once a flash has ended. The short-circuit calls GetWindowRect, and so
        // fills `r`, only for a visible overlay.
        HWND overlay = ActivationFlash::instance().overlay();
        return overlay && IsWindowVisible(overlay) && GetWindowRect(overlay, &r);
    }

    std::vector<std::string> log;
};

// With no instance yet, bump has no target and returns false. The default configuration carries
// the element's guid and no data bytes.
TEST_F(Hosting, ElementServiceValues) {
    orvex::string8 text;
    element().get_name(text);
    EXPECT_EQ(text.str(), "Quenby");
    EXPECT_TRUE(element().get_description(text));
    EXPECT_EQ(text.str(), "Spectrum visualization.");
    EXPECT_TRUE(element().get_element_group(text));
    EXPECT_EQ(text.str(), "Playback Visualization");
    EXPECT_TRUE(element().get_menu_command_description(text));
    EXPECT_EQ(text.str(), "Activates Quenby window.");
    EXPECT_EQ(element().get_flags(), 7u);
    EXPECT_EQ(element().get_guid(), orvex::make_guid("{9F091E00-9208-408D-818A-1619B19AA41A}"));
    EXPECT_EQ(element().get_subclass(), orvex::make_guid("{1F3C62F2-8BB5-4700-9E82-8C4822F01835}"));
    EXPECT_TRUE(element().is_user_addable());
    EXPECT_FALSE(element().bump());  // no instance yet
    auto config = element().get_default_configuration();
    EXPECT_EQ(config->get_guid(), element().get_guid());
    EXPECT_EQ(config->get_data_size(), 0u);
}

// An empty default configuration is answered with the bytes of preset 1, not with an empty blob.
TEST_F(Hosting, DefaultConfigurationAnswersPresetOne) {
    FakeCallback callback(&log, "a");
    auto instance = add(callback, element().get_default_configuration().get_ptr());
    auto config = instance->get_configuration();
    const auto preset = preset_blob(1);
    const auto* data = static_cast<const uint8_t*>(config->get_data());
    EXPECT_EQ(std::vector<uint8_t>(data, data + config->get_data_size()),
              std::vector<uint8_t>(preset.begin(), preset.end()));
    EXPECT_EQ(config->get_guid(), element().get_guid());
    // A stored configuration comes back byte for byte.
    auto second_blob = preset_blob(2);
    // The preset 2 bytes are written into a fresh config object and handed to the instance, which
    // must return exactly the same bytes.
    orvex::service_ptr_t<SpectrumElementConfig> holder = orvex::make_service<SpectrumElementConfig>();
    holder->write(second_blob.data(), second_blob.size(), orvex::abort_never());
    instance->set_configuration(holder.get_ptr());
    config = instance->get_configuration();
    data = static_cast<const uint8_t*>(config->get_data());
    EXPECT_EQ(std::vector<uint8_t>(data, data + config->get_data_size()),
              std::vector<uint8_t>(second_blob.begin(), second_blob.end()));
    drop(instance);
}

TEST_F(Hosting, LastReleaseDestroysTheWindowOnlyAfterTheCallReturns) {
    FakeCallback callback(&log, "a");
    auto instance = add(callback);
    HWND window = instance->get_wnd();
    EXPECT_EQ(SpectrumElementInstance::live_count(), 1u);
    // After the release the window still exists and exactly one job is queued; only draining that
    // job destroys the window and brings the live count to zero.
    instance.release();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(host().main_thread().pending(), 1u);
    host().main_thread().drain();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(SpectrumElementInstance::live_count(), 0u);
    EXPECT_EQ(callback.refs, 0);  // the instance is gone and dropped the callback
}

TEST_F(Hosting, ParentDestroyedFirstLeavesTheInstanceUntilTheHostLetsGo) {
    FakeCallback callback(&log, "a");
    auto instance = add(callback);
    // Destroying the window directly ends the live instance and nulls get_wnd at once. The
    // callback stays referenced until the host's pointer is dropped.
    DestroyWindow(instance->get_wnd());
    EXPECT_EQ(SpectrumElementInstance::live_count(), 0u);
    EXPECT_EQ(instance->get_wnd(), nullptr);
    EXPECT_GT(callback.refs, 0);
    drop(instance);
    EXPECT_EQ(callback.refs, 0);
}

TEST_F(Hosting, BumpFlashesTheNewestActivatableInstance) {
    FakeCallback older(&log, "older"), newer(&log, "newer");
    auto first = add(older);
    auto second = add(newer);
    // Moving the second window to x=500 keeps the two windows apart, so the overlay's rectangle
    // shows which instance was chosen.
    SetWindowPos(second->get_wnd(), nullptr, 500, 0, 480, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    newer.activatable = false;
    ASSERT_TRUE(element().bump());
    // bump asks the newest instance first. When it refuses, the older one is asked and accepts, so
    // the flash lands on `first`.
    EXPECT_EQ(log, (std::vector<std::string>{"newer", "older"}));
    RECT target{}, overlay{};
    GetWindowRect(first->get_wnd(), &target);
    ASSERT_TRUE(overlay_visible(overlay));
    EXPECT_TRUE(EqualRect(&target, &overlay));
    const LONG_PTR ex = GetWindowLongPtrW(ActivationFlash::instance().overlay(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
    BYTE alpha = 0;
    DWORD flags = 0;
    // The alpha is checked only when GetLayeredWindowAttributes succeeds, because that call fails
    // on a window whose layering was set another way.
    if (GetLayeredWindowAttributes(ActivationFlash::instance().overlay(), nullptr, &alpha, &flags)) {
        EXPECT_EQ(alpha, 127);
    }
    // Shown, hidden, shown again, then gone.
    pump(flash_period_ms + 150);
    EXPECT_FALSE(overlay_visible(overlay));
    EXPECT_NE(ActivationFlash::instance().overlay(), nullptr);
    pump(flash_period_ms);
    EXPECT_TRUE(overlay_visible(overlay));
    pump(flash_period_ms + 100);
    EXPECT_EQ(ActivationFlash::instance().overlay(), nullptr);
    EXPECT_EQ(ActivationFlash::instance().target(), nullptr);

    // With every instance refusing activation, bump has nothing to flash and returns false.
    older.activatable = false;
    EXPECT_FALSE(element().bump());
    drop(first);
    drop(second);
}

TEST_F(Hosting, DestroyingTheTargetEndsTheFlashAtOnce) {
    FakeCallback callback(&log, "a");
    auto instance = add(callback);
    ASSERT_TRUE(element().bump());
    ASSERT_NE(ActivationFlash::instance().overlay(), nullptr);
    // Dropping the flashed instance destroys its window, and the overlay goes with it at once
    // rather than when its timer next fires.
    drop(instance);
    EXPECT_EQ(ActivationFlash::instance().overlay(), nullptr);
}

TEST_F(Hosting, LosingAttentionEndsTheFlashAndHidingFreesTheBitmaps) {
    FakeCallback callback(&log, "a");
    auto instance = add(callback);
    SpectrumWindow& view = as_instance(instance.get_ptr()).view();
    ASSERT_TRUE(element().bump());
    // A visibility notification with arguments (1, 0) ends the flash and keeps the back buffer.
    // Arguments (0, 1) free both the back buffer and the renderer's bar image.
    instance->notify(orvex::ui_element_notify::visibility_changed, 1, 0, 0);
    EXPECT_EQ(ActivationFlash::instance().overlay(), nullptr);
    EXPECT_TRUE(view.back_buffer());
    instance->notify(orvex::ui_element_notify::visibility_changed, 0, 1, 0);
    EXPECT_FALSE(view.back_buffer());
    EXPECT_FALSE(view.renderer().bar_image());
    drop(instance);
}

TEST_F(Hosting, FontsChangedRefreshesUnlessCustomFont) {
    FakeCallback callback(&log, "a");
    auto instance = add(callback);
    SpectrumWindow& view = as_instance(instance.get_ptr()).view();
    EXPECT_EQ(font_height(view.settings()), -8);  // −11 scaled
    callback.height = 12;
    // The cached font is deleted and nulled, so the next query builds a font of the new height of
    // 12, which scales to 8.
    DeleteObject(std::exchange(callback.font, nullptr));
    instance->notify(orvex::ui_element_notify::font_changed, 0, 0, 0);
    EXPECT_EQ(font_height(view.settings()), 8);

    SpectrumSettings custom = view.settings();
    custom.flags |= custom_font;
    // Only the low byte is set. The height was 8 beforehand, so its upper bytes are zero, and on
    // little-endian Windows the int32 becomes 30.
    custom.font[0] = 30;
    auto blob = settings_blob(custom);
    orvex::stream_reader_memory reader(blob.data(), blob.size());
    view.load_settings(reader);
    // With custom_font set, font_changed must not query the callback: the count stays the same and
    // the stored height of 30 stays too.
    const int queries = callback.font_queries;
    instance->notify(orvex::ui_element_notify::font_changed, 0, 0, 0);
    EXPECT_EQ(callback.font_queries, queries);
    EXPECT_EQ(font_height(view.settings()), 30);
    drop(instance);
}

TEST(FontScaling, SevenTenthsRoundedToNearest) {
    struct Case {
        int32_t in, out;
    } cases[] = {{-11, -8}, {12, 8}, {0, 0}, {-12, -8}, {10, 7}, {-13, -9}, {20, 14}, {-1, -1}, {1, 1}};
    for (const Case& c : cases) EXPECT_EQ(scale_font_height(c.in), c.out) << c.in;
}

TEST_F(Hosting, ContextMenuItemsAndDescriptions) {
    FakeCallback callback(&log, "a");
    auto instance = add(callback);
    const POINT pt{0, 0};
    HMENU empty = CreatePopupMenu();
    // Built at base id 100 into an empty menu: the toggle at id 100, a separator at position 1 and
    // the options item at id 101. The toggle is made the default item only because the menu was
    // empty.
    instance->edit_mode_context_menu_build(pt, false, empty, 100);
    ASSERT_EQ(GetMenuItemCount(empty), 3);
    wchar_t text[64];
    GetMenuStringW(empty, 100, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"&Toggle Full-Screen Mode");
    GetMenuStringW(empty, 101, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"&Options");
    EXPECT_TRUE(GetMenuState(empty, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuDefaultItem(empty, FALSE, 0), 100u);
    DestroyMenu(empty);

    HMENU host_menu = CreatePopupMenu();
    AppendMenuW(host_menu, MF_STRING, 1, L"Host item");
    // A host menu that already holds an item gets the same three items appended (4 in all), and no
    // default item is set.
    instance->edit_mode_context_menu_build(pt, false, host_menu, 10);
    EXPECT_EQ(GetMenuItemCount(host_menu), 4);
    EXPECT_EQ(GetMenuDefaultItem(host_menu, FALSE, 0), UINT(-1));
    DestroyMenu(host_menu);

    orvex::string8 description;
    // Descriptions are looked up by id minus base: offset 0 is the toggle, offset 1 is the options
    // item, and offset 2 has none.
    ASSERT_TRUE(instance->edit_mode_context_menu_get_description(10, 10, description));
    EXPECT_EQ(description.str(), "Toggles full-screen mode.\t (Double-click)");
    ASSERT_TRUE(instance->edit_mode_context_menu_get_description(11, 10, description));
    EXPECT_EQ(description.str(), "Opens the options dialog.\t (Middle-click)");
    EXPECT_FALSE(instance->edit_mode_context_menu_get_description(12, 10, description));

    instance->edit_mode_context_menu_command(pt, false, 10, 10);
    EXPECT_EQ(utility.toggles.size(), 1u);
    // Offset 2 is no command, so it toggles nothing and the toggle count stays at 1.
    instance->edit_mode_context_menu_command(pt, false, 12, 10);
    EXPECT_EQ(utility.toggles.size(), 1u);
    drop(instance);
}

TEST_F(Hosting, MenuSelectionShowsDescriptionsInTheStatusBar) {
    FakeCallback callback(&log, "a");
    auto instance = add(callback);
    HWND window = instance->get_wnd();
    HMENU menu = CreatePopupMenu();
    std::string text;
    // For WM_MENUSELECT, item id 2 gives the options description and id 1 gives the toggle
    // description; a popup entry clears the status override.
    SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(2, MF_STRING), reinterpret_cast<LPARAM>(menu));
    ASSERT_TRUE(host().ui_control().status_override(text));
    EXPECT_EQ(text, "Opens the options dialog.\t (Middle-click)");
    SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(1, MF_STRING), reinterpret_cast<LPARAM>(menu));
    ASSERT_TRUE(host().ui_control().status_override(text));
    EXPECT_EQ(text, "Toggles full-screen mode.\t (Double-click)");
    SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(menu));
    EXPECT_FALSE(host().ui_control().status_override(text));
    SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(2, MF_STRING), reinterpret_cast<LPARAM>(menu));
    EXPECT_TRUE(host().ui_control().status_override(text));
    // A 0xFFFF flag word with a null menu handle means the menu has closed, and the override is
    // withdrawn.
    SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);  // the menu closed
    EXPECT_FALSE(host().ui_control().status_override(text));
    DestroyMenu(menu);
    drop(instance);
}

TEST_F(Hosting, EditingModeLeavesTheContextMenuToTheHost) {
    FakeCallback callback(&log, "a");
    callback.edit_mode = true;
    auto instance = add(callback);
    // Unhandled by the view: the dialog's default handling passes the message to the parent.
    static int parent_menus = 0;
    parent_menus = 0;
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(parent(), GWLP_WNDPROC));
    static WNDPROC original = nullptr;
    original = old;
    SetWindowLongPtrW(parent(), GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          if (m == WM_CONTEXTMENU) ++parent_menus;
                          return CallWindowProcW(original, w, m, wp, lp);
                      }));
    SendMessageW(instance->get_wnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(instance->get_wnd()), MAKELPARAM(5, 5));
    EXPECT_EQ(parent_menus, 1);
    // The parent's own procedure is put back before the drop, so later messages never reach the
    // lambda or its statics.
    SetWindowLongPtrW(parent(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    drop(instance);
}

// The element playing a generated chord: on screen, the highest bars stand exactly on the
// chord's notes. Positions follow from the client width alone (no labels), colours from
// preset 1.
TEST_F(Hosting, PlayingAChordRaisesTheBarsOfItsNotes) {
    play_chord();
    SpectrumSettings s{};
    load_preset(s, 1);
    // Clearing peaks and gridlines as well as labels leaves background above each bar, and the
    // height scan below depends on that.
    s.flags &= ~uint32_t(left_labels | right_labels | top_labels | bottom_labels | peaks | horizontal_gridlines |
                         vertical_gridlines);
    const std::vector<uint8_t> blob = settings_blob(s);
    auto config = orvex::make_service<SpectrumElementConfig>();
    config->write(blob.data(), blob.size(), orvex::abort_never());
    FakeCallback callback(&log, "a");
    auto instance = element().instantiate(parent(), config.get_ptr(), &callback);
    constexpr int width = 900, height = 300;
    place(instance->get_wnd(), width, height);
    pump(400);  // ticks of real time while the chord plays

    // With width 900: w = 901 / 88 = 10, w*n - 1 = 879, left = floor(21 / 2) = 10. Since w > 5, u
    // = 1, and bar k is sampled at x = 10 + 1 + 10k + 3 = 14 + 10k.
    const int n = 88, w = (width + 1) / n, left = int(std::floor((width - (w * n - 1)) / 2.0));
    const int u = w > 5 ? 1 : 0;
    HDC dc = GetDC(instance->get_wnd());
    std::vector<std::pair<int, int>> heights;  // (height, note)
    for (int k = 0; k < n; ++k) {
        const int x = left + u + k * w + (w - 1 - 2 * u) / 2;
        // The top-left pixel of each bar's slot gives the background colour. The scan climbs from
        // the bottom row until it reaches that colour, so `h` is the bar's height in pixels. Bar k
        // is note 21 + k.
        const uint32_t key = uint32_t(GetPixel(dc, left + k * w, 0));
        int h = 0;
        while (h < height && uint32_t(GetPixel(dc, x, height - 1 - h)) != key) ++h;
        heights.emplace_back(h, 21 + k);
    }
    ReleaseDC(instance->get_wnd(), dc);
    // Reverse iterators sort in descending order of height; equal heights put the higher note
    // first.
    std::sort(heights.rbegin(), heights.rend());
    std::set<int> highest;
    for (int i = 0; i < 4; ++i) highest.insert(heights[size_t(i)].second);
    EXPECT_EQ(highest, (std::set<int>{48, 52, 55, 64}));
    EXPECT_GT(heights[3].first, heights[4].first + 40);  // clearly above the rest: more than 8 dB
    drop(instance);
}

class PanelTest : public ViewFixture {
protected:
    orvex::service_ptr_t<orvex::panel_window> new_panel() {
        // make_service gives a SpectrumPanel pointer, which is rewrapped as a panel_window pointer
        // for the host-facing calls.
        return orvex::service_ptr_t<orvex::panel_window>(orvex::make_service<SpectrumPanel>().get_ptr());
    }
    SpectrumPanel& as_panel(orvex::panel_window* p) { return *static_cast<SpectrumPanel*>(p); }
    // The order matters: destroy_window queues the deferred job, release drops the test's
    // reference, and drain runs the job, as DestroyWindowDefersTheLastRelease checks step by step.
    void finish(orvex::service_ptr_t<orvex::panel_window>& panel) {
        panel->destroy_window();
        panel.release();
        host().main_thread().drain();
    }
    // Registered with the host for some tests; they outlive the registry.
    FakeFonts a, b;
};

TEST_F(PanelTest, ValuesConfigurationAndMenu) {
    auto panel = new_panel();
    orvex::string8 text;
    panel->get_name(text);
    EXPECT_EQ(text.str(), "Quenby");
    panel->get_category(text);
    EXPECT_EQ(text.str(), "Visualisations");
    EXPECT_EQ(panel->get_type(), 3u);
    EXPECT_TRUE(panel->is_available(nullptr));
    EXPECT_EQ(panel->get_extension_guid(), orvex::make_guid("{A0A0BC00-BFAD-4007-A61A-A60781911501}"));
    CollectMenu before;
    panel->get_menu_items(before);
    // Before a window exists, get_menu_items adds no nodes.
    EXPECT_TRUE(before.nodes.empty());  // no window, no menu

    auto blob = preset_blob(2);
    std::vector<uint8_t> stored(blob.begin(), blob.end());
    stored.push_back(0xEE);  // the host's next record: not the panel's to read
    orvex::stream_reader_memory reader(stored.data(), stored.size());
    // The panel is given the size of its own record and must read exactly that many bytes, leaving
    // the trailing 0xEE for the host. get_config then writes back the same bytes.
    panel->set_config(&reader, blob.size(), orvex::abort_never());
    EXPECT_EQ(reader.remaining(), 1u);
    HWND window = panel->create_or_transfer_window(parent(), nullptr);
    ASSERT_TRUE(window);
    place(window, 400, 200);
    std::vector<uint8_t> written;
    orvex::stream_writer_buffer writer(written);
    panel->get_config(&writer, orvex::abort_never());
    EXPECT_EQ(written, std::vector<uint8_t>(blob.begin(), blob.end()));

    CollectMenu menu;
    panel->get_menu_items(menu);
    ASSERT_EQ(menu.nodes.size(), 3u);
    const char* names[] = {"Toggle Full-Screen Mode", "", "Options"};
    const uint32_t types[] = {orvex::panel_menu_node::type_command, orvex::panel_menu_node::type_separator,
                              orvex::panel_menu_node::type_command};
    for (size_t i = 0; i < 3; ++i) {
        // The flags start at 99, so the check for 0 proves that get_display_data writes them.
        uint32_t flags = 99;
        menu.nodes[i]->get_display_data(text, flags);
        EXPECT_EQ(text.str(), names[i]);
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(menu.nodes[i]->get_type(), types[i]);
        EXPECT_EQ(menu.nodes[i]->get_children_count(), 0u);
    }
    menu.nodes[0]->execute();
    EXPECT_EQ(utility.toggles.size(), 1u);
    // The nodes' references are released before the panel is finished.
    menu.nodes.clear();
    finish(panel);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(PanelTest, WithoutAFontServiceTheIconTitleFontAtSevenTenths) {
    auto panel = new_panel();
    panel->create_or_transfer_window(parent(), nullptr);
    EXPECT_FALSE(as_panel(panel.get_ptr()).has_font_service());
    LOGFONTW icon{};
    // Without a font service the panel uses the system's icon-title font, scaled the same way.
    SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0);
    EXPECT_EQ(font_height(as_panel(panel.get_ptr()).view().settings()), scale_font_height(icon.lfHeight));
    finish(panel);
}

TEST_F(PanelTest, OneFontServiceGivesTheFontAndListens) {
    FakeFonts& fonts = a;
    host().registry().add_instance(orvex::panel_font_manager::class_guid,
                                   orvex::service_ptr_t<orvex::service_base>(&fonts));
    auto panel = new_panel();
    panel->create_or_transfer_window(parent(), nullptr);
    EXPECT_TRUE(as_panel(panel.get_ptr()).has_font_service());
    EXPECT_EQ(font_height(as_panel(panel.get_ptr()).view().settings()), 14);  // 20 scaled
    // Font index 0 is asked for once. A labels change does not ask again; a panels change does.
    EXPECT_EQ(fonts.asked, std::vector<uint32_t>{0});
    ASSERT_EQ(fonts.listeners.size(), 1u);
    fonts.listeners[0]->on_font_changed(orvex::panel_font_manager::changed_labels);
    EXPECT_EQ(fonts.asked.size(), 1u);
    fonts.listeners[0]->on_font_changed(orvex::panel_font_manager::changed_panels);
    EXPECT_EQ(fonts.asked.size(), 2u);
    finish(panel);
    // Finishing the panel deregisters its listener.
    EXPECT_TRUE(fonts.listeners.empty());
}

TEST_F(PanelTest, TwoFontServicesAreNoneAtAll) {
    host().registry().add_instance(orvex::panel_font_manager::class_guid,
                                   orvex::service_ptr_t<orvex::service_base>(&a));
    host().registry().add_instance(orvex::panel_font_manager::class_guid,
                                   orvex::service_ptr_t<orvex::service_base>(&b));
    auto panel = new_panel();
    panel->create_or_transfer_window(parent(), nullptr);
    // Two registered font managers leave the panel with none, and it registers with neither of
    // them.
    EXPECT_FALSE(as_panel(panel.get_ptr()).has_font_service());
    EXPECT_TRUE(a.listeners.empty());
    EXPECT_TRUE(b.listeners.empty());
    finish(panel);
}

TEST_F(PanelTest, DestroyWindowDefersTheLastRelease) {
    auto panel = new_panel();
    HWND window = panel->create_or_transfer_window(parent(), nullptr);
    // The window is gone at once, but one job stays queued until the release and the drain.
    panel->destroy_window();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(host().main_thread().pending(), 1u);
    panel.release();
    host().main_thread().drain();
    EXPECT_EQ(host().main_thread().pending(), 0u);
}

// Pictures of an element and a panel playing the chord, for people (ORVEX_SCREENSHOT_DIR names
// the folder; a temporary folder otherwise): each is written, decodes, and has the view's size.
TEST_F(PanelTest, ScreenshotsOfTheChord) {
    play_chord();
    std::vector<std::string> activations;
    FakeCallback callback(&activations, "a");
    // The element gets a null configuration and the panel gets preset 2; 1200 ms of pumping lets
    // both draw the chord before the captures.
    auto instance = spectrum_element().instantiate(parent(), nullptr, &callback);
    place(instance->get_wnd(), 640, 220);
    auto panel = new_panel();
    auto preset = preset_blob(2);
    orvex::stream_reader_memory reader(preset.data(), preset.size());
    panel->set_config(&reader, preset.size(), orvex::abort_never());
    HWND panel_window = panel->create_or_transfer_window(parent(), nullptr);
    SetWindowPos(panel_window, nullptr, 0, 230, 640, 180, SWP_NOZORDER | SWP_SHOWWINDOW);
    pump(1200);
    const char* dir = std::getenv("ORVEX_SCREENSHOT_DIR");
    const std::wstring folder =
        dir ? std::wstring(dir, dir + std::strlen(dir)) : std::filesystem::temp_directory_path().wstring();
    struct Shot {
        HWND window;
        const wchar_t* name;
    } shots[] = {{instance->get_wnd(), L"\\quenby_element_chord.png"}, {panel_window, L"\\quenby_panel_chord.png"}};
    for (const Shot& shot : shots) {
        const std::wstring path = folder + shot.name;
        ASSERT_TRUE(orvex::test_gui::save_png(shot.window, path));
        RECT client;
        GetClientRect(shot.window, &client);
        const SIZE size = orvex::test_gui::png_size(path);
        EXPECT_EQ(size.cx, client.right);
        EXPECT_EQ(size.cy, client.bottom);
        // A picture is deleted only when it went into the temporary folder; pictures in the named
        // folder are kept for viewing.
        if (!dir) std::filesystem::remove(path);
    }
    // The instance's deferred release is queued here, and finish's drain runs it together with the
    // panel's.
    instance.release();
    finish(panel);
}

}  // namespace
}  // namespace quenby::test
