// The Panels window with the real quenby.dll loaded in-process: offers, placing, panel
// configuration through readers and writers, menus, saving and restoring, bad stored data,
// and the panel font service.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "orvex/app/component_set.h"
#include "orvex/app/panel_fonts.h"
#include "orvex/app/panels_window.h"
#include "orvex/core/host.h"
#include "orvex/core/main_thread_queue.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

// Identifies the panel that quenby.dll offers; the tests add it by this value and the runner
// script names the same value in its "panel add" line.
const guid quenby_panel = make_guid("{A0A0BC00-BFAD-4007-A61A-A60781911501}");

// Preset 2 of quenby as a settings blob (56 bytes), built here from its published values.
std::vector<uint8_t> preset_two() {
    // Each field is appended little-endian, so u32(0x67EA) gives the bytes EA 67 00 00 and the
    // total is 4 + 4 + 8 + 4 × 2 + 8 × 4 = 56 bytes.
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    u32(44);
    u32(0x67EA);
    // The cast through int8_t stores -60 as its two's-complement byte, 196.
    b.insert(b.end(), {21, 108, 2, 0, uint8_t(int8_t(-60)), 0, 13, 0});
    u16(500);
    u16(50);
    u16(440);
    u16(25);
    for (uint32_t v : {0x3FFFFu, 0x000000u, 0xFFFFFFu, 0xE0E0E0u, 0xE0E0E0u, 0x606060u, 0xFF0000u, 0xFFF0C0u}) u32(v);
    return b;
}

// Each test gets a fresh host whose registry holds the services of the loaded quenby.dll; the test
// fails in SetUp if the DLL cannot be loaded from the stage folder.
class PanelsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<core::Host>();
        host->set_report([](const std::string&) {});
        components =
            std::make_unique<ComponentSet>(host->registry(), keeper, [](const std::string&) {});
        ASSERT_TRUE(components->load(stage_folder() + "\\components\\quenby.dll"));
    }
    void TearDown() override {
        // Teardown runs in reverse dependency order: panels go first, then queued main-thread work
        // is drained, and only then are the components and the host destroyed, after which no host
        // object may remain alive.
        panels.reset();
        host->main_thread().drain();
        components.reset();
        host.reset();
        EXPECT_EQ(core::Host::live_objects(), 0);
    }
    void open() {
        // Errors reported by the window are collected in `errors`; calling open() again builds a
        // new window and the unique_ptr assignment destroys the previous one.
        PanelsWindow::Events events;
        events.report_error = [this](const std::string& line) { errors.push_back(line); };
        panels = std::make_unique<PanelsWindow>(events);
    }

    TempFolder profile;
    // Declared after `profile`, so the folder already exists when the profile keeper is built from
    // its path.
    Profile keeper{profile.path()};
    std::unique_ptr<core::Host> host;
    std::unique_ptr<ComponentSet> components;
    std::unique_ptr<PanelsWindow> panels;
    std::vector<std::string> errors;
};

TEST_F(PanelsWindowTest, OffersPlacesConfiguresAndShowsMenus) {
    open();
    const auto offers = PanelsWindow::offers();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].category, "Visualisations");
    EXPECT_EQ(offers[0].name, "Quenby");
    EXPECT_EQ(offers[0].extension, quenby_panel);

    const std::vector<uint8_t> preset = preset_two();
    // add answers the index the panel got, in order of adding; a config passed in is kept byte for
    // byte.
    EXPECT_EQ(panels->add(quenby_panel, &preset), 0u);
    EXPECT_EQ(panels->add(quenby_panel, nullptr), 1u);
    ASSERT_TRUE(panels->window_of(0));
    EXPECT_EQ(GetParent(panels->window_of(0)), panels->window());
    EXPECT_EQ(panels->config(0), preset);
    EXPECT_EQ(panels->config(1).size(), 72u);  // a new panel answers preset 1

    const auto items = panels->menu_items(0);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Toggle Full-Screen Mode");
    EXPECT_EQ(items[1].type, uint32_t(panel_menu_node::type_separator));
    EXPECT_EQ(items[2].name, "Options");

    HWND first = panels->window_of(0);
    panels->remove(0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(panels->count(), 1u);
    // A GUID that no loaded component offers is refused with an exception rather than a
    // placeholder.
    EXPECT_THROW(panels->add(make_guid("{00000000-0000-0000-0000-000000000001}"), nullptr), std::runtime_error);
}

TEST_F(PanelsWindowTest, SavedPanelsComeBackWithTheirConfiguration) {
    open();
    const std::vector<uint8_t> preset = preset_two();
    panels->add(quenby_panel, &preset);
    panels->add(quenby_panel, nullptr);
    // The saved bytes must restore into a fresh window and save again unchanged, so the format
    // round-trips exactly.
    const std::vector<uint8_t> saved = panels->save();
    open();
    std::string problem;
    panels->restore(saved, problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(panels->count(), 2u);
    EXPECT_EQ(panels->config(0), preset);
    EXPECT_EQ(panels->save(), saved);
}

TEST_F(PanelsWindowTest, BadStoredPanelsGiveNoneOrPlaceholders) {
    open();
    const std::vector<uint8_t> preset = preset_two();
    panels->add(quenby_panel, &preset);
    std::vector<uint8_t> saved = panels->save();

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Dropping the last 3 bytes leaves a record that ends short of what its header promises.
    std::vector<uint8_t> truncated(saved.begin(), saved.end() - 3);
    std::vector<uint8_t> huge = saved;
    // Bytes 20 to 23 read little-endian become 0x7FFFFFFF, far larger than the data.
    huge[20] = 0xFF;
    huge[21] = 0xFF;
    huge[22] = 0xFF;
    huge[23] = 0x7F;
    std::vector<uint8_t> many = saved;
    // Raising the lowest and highest of the first four bytes makes them read as a count far beyond
    // the panels present.
    many[0] = 0xFF;
    many[3] = 0x7F;
    for (const Case& c :
         {Case{"truncated", truncated}, Case{"huge size", huge}, Case{"huge count", many}, Case{"trailing bytes", [&] {
                                                                                                    auto t = saved;
                                                                                                    t.push_back(0);
                                                                                                    return t;
                                                                                                }()}}) {
        std::string problem;
        // Every malformed case is rejected as a whole: a problem is reported and no panel is left,
        // not a partial list.
        panels->restore(c.bytes, problem);
        EXPECT_NE(problem, "") << c.what;
        EXPECT_EQ(panels->count(), 0u) << c.what;
    }

    // An unknown panel keeps its place and bytes.
    std::vector<uint8_t> unknown = saved;
    // Flipping byte 4 is expected to yield an unknown panel; restore must not fail, but keep a
    // windowless placeholder with the original config, save it back identically, and report one
    // error through report_error.
    unknown[4] ^= 0xFF;
    std::string problem;
    panels->restore(unknown, problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(panels->count(), 1u);
    EXPECT_EQ(panels->window_of(0), nullptr);
    EXPECT_EQ(panels->config(0), preset);
    EXPECT_EQ(panels->save(), unknown);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PanelsWindowTest, FontServiceListenersFollowThePanels) {
    service_ptr_t<PanelFonts> fonts = make_service<PanelFonts>();
    // The font service is registered before open(), so each panel can find it and register itself
    // as a listener.
    host->registry().add_instance(service_ptr_t<panel_font_manager>(fonts.get_ptr()));
    open();
    panels->add(quenby_panel, nullptr);
    panels->add(quenby_panel, nullptr);
    EXPECT_EQ(fonts->listener_count(), 2u);
    // The listener count follows the panels one for one: adding two gives 2, removing one gives 1,
    // and clear gives 0.
    fonts->fonts_changed();  // each panel asks for the font again; nothing breaks
    panels->remove(0);
    EXPECT_EQ(fonts->listener_count(), 1u);
    panels->clear();
    EXPECT_EQ(fonts->listener_count(), 0u);
    LOGFONTW lf{};
    fonts->get_font(panel_font_manager::font_panels, lf);
    EXPECT_NE(lf.lfFaceName[0], L'\0');
}

// orvex.exe with its main window, driven by a script: a panel placed, its menu listed and
// run, its configuration printed, a picture of it taken; the panel comes back from the profile
// in the next run, and the font service can be turned off there.
TEST(PanelsGui, RunnerCommandsAndTheProfile) {
    TempFolder profile;
    write_wav(profile / "tone.wav", 3.0, {});
    const std::string script = profile / "script.txt";
    // One script in one process: play a tone, show the window, place the panel, list its menu,
    // take a screenshot of panel 0, print its config, then run menu item 2.
    write_text(script, "library add " + (profile / "tone.wav") +
                           "\n"
                           "playlist new p\nplaylist add p ALL\nplay p 0\nwindow show 640 240\n"
                           "panel add {A0A0BC00-BFAD-4007-A61A-A60781911501}\n"
                           "panel menu 0\nwait 300\n"
                           "screenshot " +
                           (profile / "panel.png") +
                           " panel 0\n"
                           "panel config 0\npanel run 0 2\n");
    RunResult first = run_orvex({"--profile", profile.path(), "--gui", "--script", script});
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("0 command \"Toggle Full-Screen Mode\""), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("1 separator \"\""), std::string::npos);
    EXPECT_NE(first.out.find("2 command \"Options\""), std::string::npos);
    // The hex dump is expected to contain the bytes 2c 00 00 00, which is how u32(44), the first
    // field written in preset_two, also appears.
    EXPECT_NE(first.out.find("2c000000"), std::string::npos);  // the blob of preset 1
    EXPECT_TRUE(file_exists(profile / "panel.png"));

    // Restored from the profile; a bad index is a clear error with exit code 2.
    write_text(script, "panel config 0\npanel remove 5\n");
    // The second run has no "panel add": panel 0 can only come from the profile written by the
    // first run.
    RunResult second = run_orvex({"--profile", profile.path(), "--gui", "--script", script});
    EXPECT_EQ(second.exit_code, 2);
    EXPECT_NE(second.out.find("2c000000"), std::string::npos) << second.out;
    EXPECT_NE((second.out + second.err).find("no panel 5"), std::string::npos) << second.out << second.err;

    // Without --gui the commands say so.
    RunResult headless = run_orvex({"--profile", profile.path(), "-c", "panel config 0"});
    EXPECT_EQ(headless.exit_code, 2);
    EXPECT_NE((headless.out + headless.err).find("needs --gui"), std::string::npos);
}

}  // namespace
}  // namespace orvex::app::test
