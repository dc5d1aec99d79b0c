/*
 * Keeps the stack of status-text overrides for the UI control service and records preferences
 * requests. Each StatusOverride adds an inactive entry to its owner when it is made, updates that
 * entry on override and revert, and removes it when it is destroyed. status_override reads the
 * entries from the newest back.
 */
#include "orvex/core/ui_control.h"

#include <algorithm>

namespace orvex::core {

class UiControl::StatusOverride : public ui_status_text_override {
public:
    // Adding the inactive entry here fixes the override's place in the stack by creation order, so
    // a later override_text updates it in place rather than moving it to the top.
    explicit StatusOverride(UiControl& owner) : owner_(owner) { owner_.status_set(this, "", false); }
    ~StatusOverride() { owner_.status_remove(this); }
    void override_text(const char* text) override { owner_.status_set(this, text ? text : "", true); }
    void revert_text() override { owner_.status_set(this, "", false); }

private:
    UiControl& owner_;
    LiveObject live_;
};

void UiControl::show_preferences(const guid& page) {
    requests_.push_back(page);
    if (report_) report_("preferences requested: " + guid_to_string(page));
    if (preferences_handler_) preferences_handler_(page);
}

bool UiControl::override_status_text_create(service_ptr_t<ui_status_text_override>& out) {
    out = make_service<StatusOverride>(*this);
    return true;
}

bool UiControl::status_override(std::string& text) const {
    // An inactive newer entry is passed over, which lets an older active one show.
    for (auto it = overrides_.rbegin(); it != overrides_.rend(); ++it) {
        if (it->active) {
            text = it->text;
            return true;
        }
    }
    return false;
}

void UiControl::status_set(const StatusOverride* owner, const char* text, bool active) {
    auto it = std::find_if(overrides_.begin(), overrides_.end(), [&](const Entry& e) { return e.owner == owner; });
    if (it == overrides_.end()) {
        overrides_.push_back({owner, text, active});
    } else {
        it->text = text;
        it->active = active;
    }
    // The listener runs on every set, even when text and state are unchanged.
    if (status_listener_) status_listener_();
}

void UiControl::status_remove(const StatusOverride* owner) {
    overrides_.erase(std::remove_if(overrides_.begin(), overrides_.end(), [&](const Entry& e) { return e.owner == owner; }),
                     overrides_.end());
    if (status_listener_) status_listener_();
}

}  // namespace orvex::core
