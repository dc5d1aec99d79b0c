#pragma once
// Who the component is: its version record and the check of the file it was loaded from.
#include <string_view>

#include "host/componentversion.h"

namespace kestrova {

// True when the last part of `path` (after the last '\', '/', '|' or ':'; the whole path
// when none occurs) equals `expected` byte for byte.
bool file_name_matches(std::string_view path, std::string_view expected);

class componentversion_myimpl : public orvex::componentversion {
public:
    void get_file_name(orvex::string_out& out) override;
    void get_component_name(orvex::string_out& out) override;
    void get_component_version(orvex::string_out& out) override;
    void get_about_message(orvex::string_out& out) override;
};

class component_installation_validator_filename : public orvex::component_installation_validator {
public:
    explicit component_installation_validator_filename(const char* expected) : expected_(expected) {}
    bool is_installed_correctly() override;

private:
    const char* expected_;
};

}  // namespace kestrova
