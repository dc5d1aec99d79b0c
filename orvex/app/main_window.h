#pragma once
// The host's main window: the menu bar (menu_bar.h), the layout of UI elements
// (layout_host.h) and a status bar that shows the playing track and its time, unless a
// status-text override of the UI-control service has taken it over. Its placement and the
// layout are kept in the profile (config/host-window.bin, config/host-layout.bin).
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "orvex/app/layout_host.h"
#include "orvex/app/menu_bar.h"
#include "orvex/app/real_clock.h"
#include "orvex/app/window_binding.h"

namespace orvex::core {
class Host;
}

namespace orvex::app {

class MainWindow {
public:
    struct Events {
        std::function<void(const std::string&)> report_error;
        std::function<void()> close_requested;  // the user closed the window: the run ends
        std::function<void()> session_ending;   // log-off or shutdown: keep what must be kept now
    };

    MainWindow(core::Host& host, Events events);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND window() const { return window_; }
    LayoutHost& layout() { return *layout_; }

    // Placement as stored (shown or not); nothing when there is none.
    void restore_placement(const std::optional<std::vector<uint8_t>>& stored, bool show);
    std::vector<uint8_t> save_placement() const;

    // Shows the window (restoring it when minimised); with a size, its client area gets it.
    void show(std::optional<SIZE> client);
    // Makes the layout `size` pixels, growing or shrinking the window around it.
    void fit_layout(SIZE size);

    void add_host_command(HostCommand command) { menu_.add_host_command(std::move(command)); }
    // Text of the status bar as shown now.
    std::string status_text() const;
    // A menu's help text over the status bar; nullopt gives it back.
    void set_menu_help(const std::optional<std::string>& text);
    // Called on the play callbacks and by the status-override listener.
    void refresh_status();
    // The layout is covered (full screen) or not.
    void set_covered(bool covered);

private:
    friend struct WindowBinding<MainWindow>;
    bool ready() const { return layout_ != nullptr; }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void report_error(const std::string& text) {
        if (events_.report_error) events_.report_error(text);
    }
    class PlayListener;
    void arrange();
    void update_shown();
    void follow_playback();
    std::string playback_text() const;

    core::Host& host_;
    Events events_;
    MenuBar menu_;
    HWND window_ = nullptr;
    HWND status_ = nullptr;
    std::unique_ptr<LayoutHost> layout_;
    RealClock clock_;
    bool clock_running_ = false;
    std::unique_ptr<PlayListener> play_listener_;
    std::optional<std::string> menu_help_;
    std::string shown_text_;
    bool covered_ = false;
};

}  // namespace orvex::app
