// The real quenby.dll loaded into the in-process stand-in host, as orvex.exe loads it: its
// client, its services, and an element and a panel placed and released through them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/component_client.h"
#include "host/componentversion.h"
#include "host/panel.h"
#include "host/ui_element.h"
#include "orvex/core/host.h"
#include "orvex/core/main_thread_queue.h"
#include "quenby/settings/presets.h"
#include "tests/quenby/display/pixels.h"

namespace quenby::test {
namespace {

using get_interface_t = orvex::component_client* (*)(orvex::core_api*, void*);

// Stands in for the host's element callback: refuses activation, is never in edit mode, answers
// the stock GUI font, and counts references so the test can see the instance return them all.
class NoCallback final : public orvex::ui_element_instance_callback {
public:
    int add_ref() noexcept override { return ++refs; }
    int release() noexcept override { return --refs; }
    bool request_activation(orvex::ui_element_instance*) override { return false; }
    bool is_edit_mode_enabled() override { return false; }
    HFONT query_font(const orvex::guid&) override { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    int refs = 0;
};

class QuenbyComponent : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<orvex::core::Host>();
        host->set_report([](const std::string&) {});
        // Z: plus the build-time components directory, with slashes turned to backslashes for the
        // Windows loader.
        std::wstring path = L"Z:" ORVEX_TEST_COMPONENTS_DIR L"/quenby.dll";
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        // LOAD_WITH_ALTERED_SEARCH_PATH makes the DLL's own folder the first place its
        // dependencies are looked for.
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_TRUE(module) << "quenby.dll: error " << GetLastError();
        auto entry =
            reinterpret_cast<get_interface_t>(reinterpret_cast<void*>(GetProcAddress(module, "orvex_get_interface")));
        ASSERT_TRUE(entry);
        // The entry point receives the host's registry and the module; the client's factories are
        // then registered so create() can find its services.
        client = entry(&host->registry(), module);
        ASSERT_TRUE(client);
        host->registry().add_factories(client->get_service_list());
        client->set_library_path("C:\\orvex\\components\\quenby.dll", "quenby.dll");
        // Services start only after the factories and the library path are in place.
        client->services_init(true);
        // One parent for the program: Wine waits for every top-level window it hides.
        static HWND shared_parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                                    600, 300, nullptr, nullptr, nullptr, nullptr);
        // The static window is created on the first SetUp and reused by every later case.
        parent = shared_parent;
    }
    // Order matters: child windows are destroyed and queued work drained before services stop, and
    // the DLL is freed only after the host is gone and no live objects remain.
    void TearDown() override {
        while (HWND child = GetWindow(parent, GW_CHILD)) DestroyWindow(child);
        host->main_thread().drain();
        if (client) client->services_init(false);
        host->registry().clear();
        host.reset();
        EXPECT_EQ(orvex::core::Host::live_objects(), 0);
        if (module) FreeLibrary(module);
    }
    // Creates a service of type T through the factories registered in SetUp.
    template <class T>
    orvex::service_ptr_t<T> create() {
        return orvex::standard_api_create_t<T>();
    }

    std::unique_ptr<orvex::core::Host> host;
    HMODULE module = nullptr;
    orvex::component_client* client = nullptr;
    HWND parent = nullptr;
};

TEST_F(QuenbyComponent, ClientAndVersion) {
    EXPECT_EQ(client->get_version(), 76u);
    EXPECT_FALSE(client->is_debug());
    std::vector<uint8_t> config;
    orvex::stream_writer_buffer writer(config);
    client->get_config(writer, orvex::abort_never());
    // The client keeps no configuration of its own.
    EXPECT_TRUE(config.empty());
    auto version = create<orvex::componentversion>();
    orvex::string8 text;
    version->get_file_name(text);
    EXPECT_EQ(text.str(), "quenby.dll");
    version->get_component_name(text);
    EXPECT_EQ(text.str(), "Quenby");
    version->get_component_version(text);
    EXPECT_EQ(text.str(), "0.9.1");
}

TEST_F(QuenbyComponent, ElementPlacedPaintedAndReleased) {
    auto element = create<orvex::ui_element>();
    ASSERT_TRUE(element.query<orvex::ui_element_v2>());
    NoCallback callback;
    // A default configuration is passed, yet the instance ends up holding preset 1, as the
    // configuration check below confirms.
    auto instance = element->instantiate(parent, element->get_default_configuration().get_ptr(), &callback);
    HWND window = instance->get_wnd();
    ASSERT_TRUE(window);
    EXPECT_EQ(GetParent(window), parent);
    SetWindowPos(window, nullptr, 0, 0, 600, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    UpdateWindow(window);
    // Preset 1 on screen: black background beside the bars, its black-key colour in them.
    HDC dc = GetDC(window);
    // GetPixel returns 0x00BBGGRR; both colours checked are greys, so byte order does not matter.
    EXPECT_EQ(uint32_t(GetPixel(dc, 1, 100)), 0x000000u);
    int black_keys = 0;
    for (int x = 0; x < 600; ++x) black_keys += uint32_t(GetPixel(dc, x, 100)) == 0x282828u;
    ReleaseDC(window, dc);
    // More than 72 pixels in row 100 must carry the black-key colour.
    EXPECT_GT(black_keys, 36 * 2);
    auto config = instance->get_configuration();
    const auto preset = preset_blob(1);
    ASSERT_EQ(config->get_data_size(), preset.size());
    EXPECT_EQ(std::memcmp(config->get_data(), preset.data(), preset.size()), 0);
    EXPECT_FALSE(element.query<orvex::ui_element_v2>()->bump());  // the host refuses activation
    // Releasing the instance leaves the window alive; it is destroyed only when the main thread
    // queue is drained.
    instance.release();
    EXPECT_TRUE(IsWindow(window));
    host->main_thread().drain();
    EXPECT_FALSE(IsWindow(window));
    // Every reference the element took on the callback has been returned.
    EXPECT_EQ(callback.refs, 0);
}

TEST_F(QuenbyComponent, PanelCreatedConfiguredAndDestroyed) {
    auto panel = create<orvex::panel_window>();
    orvex::string8 category;
    panel->get_category(category);
    EXPECT_EQ(category.str(), "Visualisations");
    const auto preset = preset_blob(2);
    orvex::stream_reader_memory reader(preset.data(), preset.size());
    // The configuration is set before the window exists and comes back byte for byte from
    // get_config.
    panel->set_config(&reader, preset.size(), orvex::abort_never());
    HWND window = panel->create_or_transfer_window(parent, nullptr);
    ASSERT_TRUE(window);
    std::vector<uint8_t> written;
    orvex::stream_writer_buffer writer(written);
    panel->get_config(&writer, orvex::abort_never());
    EXPECT_EQ(written, std::vector<uint8_t>(preset.begin(), preset.end()));
    // destroy_window removes the window at once, unlike the element's deferred release.
    panel->destroy_window();
    EXPECT_FALSE(IsWindow(window));
    panel.release();
    host->main_thread().drain();
}

}  // namespace
}  // namespace quenby::test
