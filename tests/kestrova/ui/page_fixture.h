#pragma once
// The real kestrova.dll loaded into an in-process stand-in host, its preferences page shown
// in a plain top-level window as the host's preferences dialog would, message boxes answered
// by the shared test seam, and the stored settings read back through the configuration
// stream that the host saves.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core_api.h"
#include "host/preferences_page.h"
#include "kestrova/model/pool.h"
#include "orvex/app/component_set.h"
#include "orvex/core/host.h"
#include "orvex/core/playlist_manager.h"
#include "orvex/shared/shared.h"
#include "tests/gui/dialog_driver.h"
#include "tests/orvex/app/test_support.h"

namespace kestrova::ui_test {

constexpr orvex::guid page_guid = orvex::make_guid("{54B6686C-86BF-4224-8148-18B7C8D5C719}");

// What the host would save of kestrova's settings.
struct Stored {
    std::vector<Pool> pools;
    std::string patterns;
    int32_t max_items = 0, max_minutes = 0, max_remaining = 0;
};

inline Pool pool(const std::string& name, const std::string& group = "%album%", uint32_t priority = 1) {
    Pool p;
    p.name = name;
    p.group_expression = group;
    p.priority = priority;
    return p;
}

// Puts `text` on the clipboard and pastes it into the edit control `id`, replacing its text.
void paste(HWND dialog, int id, const std::string& text);

class StateCallback : public orvex::preferences_page_callback {
public:
    void on_state_changed() override { ++calls; }
    int calls = 0;
};

class KestrovaPage : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the component's settings as the host does at start-up.
    void store(const Stored& settings);
    Stored stored();

    // Shows the page as the host does: instantiate, then the window shown in the host's frame.
    void open_page();
    // Leaves the page as the host does: the window destroyed, then the instance released.
    void leave_page();

    HWND page() const { return page_window_; }
    HWND list() const { return GetDlgItem(page_window_, 1000); }
    bool changed() const { return (instance_->get_state() & orvex::preferences_state_changed) != 0; }
    std::vector<std::string> names() const { return orvex::test_gui::list_names(list()); }
    std::vector<int> selection() const { return orvex::test_gui::list_selection(list()); }
    // The seam's records since the last call (message boxes shown and the like).
    std::vector<std::string> new_records();

    // Clicks the page button `id` and runs `action` on the pool editor it opens.
    void with_editor(int id, const std::function<void(HWND)>& action);

    orvex::app::test::TempFolder profile_;
    orvex::app::Profile keeper_{profile_.path()};
    std::unique_ptr<orvex::core::Host> host_;
    std::unique_ptr<orvex::app::ComponentSet> components_;
    HWND frame_ = nullptr;
    HWND page_window_ = nullptr;
    orvex::service_ptr_t<orvex::preferences_page_v3> page_service_;
    orvex::service_ptr_t<orvex::preferences_page_instance> instance_;
    orvex::service_ptr_t<StateCallback> callback_;
    size_t records_seen_ = 0;
};

}  // namespace kestrova::ui_test
