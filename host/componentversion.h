#pragma once
#include "host/service.h"
#include "host/string_out.h"

namespace orvex {

class componentversion : public service_base {
    ORVEX_SERVICE_CLASS(componentversion, "{10BB3EBD-DDF7-4975-A3CC-23084829453E}")
public:
    virtual void get_file_name(string_out& out) = 0;
    virtual void get_component_name(string_out& out) = 0;
    virtual void get_component_version(string_out& out) = 0;
    virtual void get_about_message(string_out& out) = 0;
};

class component_installation_validator : public service_base {
    ORVEX_SERVICE_CLASS(component_installation_validator, "{0639283E-3004-4E5C-B1B3-6DFF08A79284}")
public:
    // Whether the component was loaded from a file of the expected name.
    virtual bool is_installed_correctly() = 0;
};

}  // namespace orvex
