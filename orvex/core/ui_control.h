#pragma once
// The user-interface control service. Headless, a request to open the preferences is
// reported and recorded; the GUI host installs a handler that opens its preferences dialog.
// Status-text overrides stack: the newest live one shows, and the bar returns to the host's
// own text when none is left.
#include <functional>
#include <string>
#include <vector>

#include "host/ui_control.h"
#include "orvex/core/live_object.h"

namespace orvex::core {

class UiControl : public ui_control {
public:
    using Report = std::function<void(const std::string&)>;
    explicit UiControl(Report report) : report_(std::move(report)) {}

    bool is_visible() override { return visible_; }
    void activate() override { ++activations_; }
    // Reports "preferences requested: {GUID}", then runs the handler when one is set.
    void show_preferences(const guid& page) override;
    bool override_status_text_create(service_ptr_t<ui_status_text_override>& out) override;

    void set_visible(bool visible) { visible_ = visible; }
    void set_preferences_handler(std::function<void(const guid&)> handler) { preferences_handler_ = std::move(handler); }
    const std::vector<guid>& preferences_requests() const { return requests_; }
    int activations() const { return activations_; }

    // The text of the newest live override; false when the host's own text shows.
    bool status_override(std::string& text) const;
    // Called whenever the overridden text changes or the bar is given back.
    void set_status_listener(std::function<void()> listener) { status_listener_ = std::move(listener); }

private:
    class StatusOverride;
    friend class StatusOverride;
    struct Entry {
        const StatusOverride* owner;
        std::string text;
        bool active;
    };
    void status_set(const StatusOverride* owner, const char* text, bool active);
    void status_remove(const StatusOverride* owner);

    Report report_;
    std::function<void(const guid&)> preferences_handler_;
    std::function<void()> status_listener_;
    std::vector<guid> requests_;
    std::vector<Entry> overrides_;  // oldest first
    bool visible_ = false;
    int activations_ = 0;
    LiveObject live_;
};

}  // namespace orvex::core
