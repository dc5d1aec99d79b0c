/*
 * Registers the spectrum with the host through two factories: one static SpectrumElement
 * describing the UI element, and one that makes a new SpectrumPanel on each request. The element's
 * methods answer fixed names, groups and identifiers, and delegate instantiation to
 * SpectrumElementInstance, the default configuration to default_element_config and bump to
 * bump_instances. spectrum_element hands out the static element for the view's full-screen toggle.
 */
#include "quenby/display/registration.h"

#include "host/service_factory.h"
#include "quenby/display/element.h"
#include "quenby/display/panel.h"
#include "quenby/settings/config_file.h"
#include "quenby/settings/element_config.h"

namespace quenby {

namespace {

class SpectrumElement : public orvex::ui_element_v2 {
public:
    orvex::guid get_guid() override { return spectrum_element_guid; }
    orvex::guid get_subclass() override { return spectrum_subclass_guid; }
    void get_name(orvex::string_out& out) override { out.set_string("Quenby"); }
    orvex::service_ptr_t<orvex::ui_element_instance> instantiate(
        HWND parent, orvex::ui_element_config* config, orvex::ui_element_instance_callback* callback) override {
        // Each instance is made by SpectrumElementInstance from the host's parent window,
        // configuration and callback.
        return SpectrumElementInstance::instantiate(parent, config, callback);
    }
    orvex::service_ptr_t<orvex::ui_element_config> get_default_configuration() override {
        return default_element_config();
    }
    // The element has no child elements and imports no other configuration, so both answer null.
    orvex::service_ptr_t<orvex::service_base> enumerate_children(orvex::ui_element_config*) override { return nullptr; }
    orvex::service_ptr_t<orvex::ui_element_config> import_config(orvex::ui_element_config*) override { return nullptr; }
    bool is_user_addable() override { return true; }
    uint32_t get_sort_priority() override { return 0; }
    bool get_description(orvex::string_out& out) override {
        out.set_string("Spectrum visualization.");
        return true;
    }
    bool get_element_group(orvex::string_out& out) override {
        out.set_string("Playback Visualization");
        return true;
    }
    uint32_t get_flags() override { return 7; }
    bool bump() override { return bump_instances(); }
    // The menu command shares the element's identifier, so the command and the element are found
    // under the same guid.
    orvex::guid get_menu_command_guid() override { return spectrum_element_guid; }
    bool get_menu_command_description(orvex::string_out& out) override {
        out.set_string("Activates Quenby window.");
        return true;
    }
    void get_menu_command_name(orvex::string_out& out) override { out.set_string("Quenby"); }
    bool get_popup_specs(orvex::ui_size_limits&, orvex::string_out&) override { return false; }
};

// Both factories are namespace-scope objects, constructed during the module's static
// initialisation.
orvex::service_factory_single_t<SpectrumElement> element_factory;
orvex::service_factory_t<SpectrumPanel> panel_factory;

}  // namespace

// Returns the single static instance held by element_factory, not a new object.
orvex::ui_element_v2& spectrum_element() { return element_factory.get_static_instance(); }

}  // namespace quenby
