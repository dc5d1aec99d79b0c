// Name, version and about text the host shows for this component.
#include "host/component_client.h"
#include "host/componentversion.h"
#include "host/service_factory.h"

namespace quenby {

namespace {

// Answers the host's queries for the component's file name, display name, version and about text;
// every getter writes a fixed string except the file name, which comes from the module's own
// lookup.
class SpectrumComponentVersion : public orvex::componentversion {
public:
    void get_file_name(orvex::string_out& out) override { out.set_string(orvex::component_file_name()); }
    void get_component_name(orvex::string_out& out) override { out.set_string("Quenby"); }
    void get_component_version(orvex::string_out& out) override { out.set_string("0.9.1"); }
    void get_about_message(orvex::string_out& out) override {
        out.set_string(
            "Quenby shows the playing audio as a spectrum on a musical scale: one bar per semitone, "
            "tuned to A4 and transposable, with peaks that hold and fall.\n\n"
            "Double-click a view for full screen; middle-click it for its options.");
    }
};

// The static single-instance factory through which the host finds this version service.
orvex::service_factory_single_t<SpectrumComponentVersion> component_version_factory;

}  // namespace

}  // namespace quenby
