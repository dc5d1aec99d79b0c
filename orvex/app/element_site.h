#pragma once
// The host's side of UI-element instances: the callback each instance gets at
// instantiation, and the configuration objects the host hands over.
#include <cstdint>
#include <vector>

#include "host/ui_element.h"
#include "orvex/core/live_object.h"

namespace orvex::app {

// Where an instance lives (the layout, the full-screen window).
class ElementSite {
public:
    virtual bool request_activation(ui_element_instance* instance) = 0;
    virtual bool is_edit_mode_enabled() = 0;
    virtual HFONT query_font(const guid& what) = 0;

protected:
    ~ElementSite() = default;
};

// One per instance. The host detaches it when it releases the instance, so an instance
// that outlives its place (a deferred release) gets neutral answers.
class ElementCallback : public ui_element_instance_callback {
public:
    explicit ElementCallback(ElementSite* site) : site_(site) {}
    void detach() { site_ = nullptr; }
    bool request_activation(ui_element_instance* instance) override {
        return site_ && site_->request_activation(instance);
    }
    bool is_edit_mode_enabled() override { return site_ && site_->is_edit_mode_enabled(); }
    HFONT query_font(const guid& what) override { return site_ ? site_->query_font(what) : nullptr; }

private:
    ElementSite* site_;
    core::LiveObject live_;
};

class ElementConfig : public ui_element_config {
public:
    ElementConfig(const guid& element, std::vector<uint8_t> bytes) : element_(element), bytes_(std::move(bytes)) {}
    guid get_guid() const override { return element_; }
    const void* get_data() const override { return bytes_.data(); }
    size_t get_data_size() const override { return bytes_.size(); }

private:
    guid element_;
    std::vector<uint8_t> bytes_;
    core::LiveObject live_;
};

inline service_ptr_t<ui_element_config> make_element_config(const guid& element, std::vector<uint8_t> bytes) {
    return make_service<ElementConfig>(element, std::move(bytes));
}

inline std::vector<uint8_t> config_bytes(ui_element_config* config) {
    if (!config || config->get_data_size() == 0) return {};
    const auto* data = static_cast<const uint8_t*>(config->get_data());
    return std::vector<uint8_t>(data, data + config->get_data_size());
}

// The registered element with that GUID, or none.
service_ptr_t<ui_element> find_element(const guid& element);
// Every registered element, in registration order.
std::vector<service_ptr_t<ui_element>> all_elements();
std::string element_name(ui_element& element);

}  // namespace orvex::app
