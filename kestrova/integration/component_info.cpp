/*
 * Supplies the host with the component's name, version and about text, and checks the name of the
 * file it was loaded from. The validator compares the last element of the path the host reports
 * with the name given to its constructor.
 */
#include "kestrova/integration/component_info.h"

#include "host/component_client.h"
#include "host/service_factory.h"

namespace kestrova {

bool file_name_matches(std::string_view path, std::string_view expected) {
    // Example: "dir/sub|kestrova.dll" gives "kestrova.dll". The comparison is case-sensitive, so
    // "Kestrova.dll" does not match.
    size_t cut = path.find_last_of("\\/|:");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return name == expected;
}

void componentversion_myimpl::get_file_name(orvex::string_out& out) { out.set_string(orvex::component_file_name()); }

void componentversion_myimpl::get_component_name(orvex::string_out& out) { out.set_string("Kestrova"); }

void componentversion_myimpl::get_component_version(orvex::string_out& out) { out.set_string("0.1.5"); }

void componentversion_myimpl::get_about_message(orvex::string_out& out) {
    out.set_string(
        "Adds tracks from the media library to playlists by pools, by hand or automatically.\n"
        "Written by the Kestrova developers.\n");
}

bool component_installation_validator_filename::is_installed_correctly() {
    return file_name_matches(orvex::component_path(), expected_);
}

namespace {
orvex::service_factory_single_t<componentversion_myimpl> g_version;
// The validator keeps only this pointer, so the expected name must outlive the service; a string
// literal does.
orvex::service_factory_single_t<component_installation_validator_filename> g_validator("kestrova.dll");
}  // namespace

}  // namespace kestrova
