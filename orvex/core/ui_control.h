#pragma once
// The user-interface control service. The stand-in host has no preferences dialog yet, so a
// request to open the preferences is reported and recorded.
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
    // Reports "preferences requested: {GUID}".
    void show_preferences(const guid& page) override;

    void set_visible(bool visible) { visible_ = visible; }
    const std::vector<guid>& preferences_requests() const { return requests_; }
    int activations() const { return activations_; }

private:
    Report report_;
    std::vector<guid> requests_;
    bool visible_ = false;
    int activations_ = 0;
    LiveObject live_;
};

}  // namespace orvex::core
