#pragma once
// Pages of the host's preferences dialog.
//
// The host lists the preferences_page services in a tree by parent GUID. When the user shows
// a page the host calls instantiate (the page window exists, as a child of `parent`, when it
// returns), polls get_state after every on_state_changed of its callback to enable Apply,
// calls apply on Apply and OK, destroys the page window when the user leaves the page, and
// releases the instance afterwards.
#include <cstdint>

#include "host/guid.h"
#include "host/service.h"
#include "host/string_out.h"
#include "host/win_types.h"

namespace orvex {

// Branches of the host's own page tree.
namespace preferences_branch {
constexpr guid root = null_guid;
constexpr guid components = make_guid("{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}");
constexpr guid tools = make_guid("{627C0767-0793-44F8-8087-BE4934311282}");
}  // namespace preferences_branch

enum preferences_state : uint32_t {
    preferences_state_changed = 1,
    preferences_state_needs_restart = 2,
    preferences_state_needs_restart_playback = 4,
    preferences_state_resettable = 8,
};

class preferences_page_callback : public service_base {
    ORVEX_SERVICE_CLASS(preferences_page_callback, "{3D9B0E57-C1A4-4F26-8E73-5B2A9F04D6C1}")
public:
    virtual void on_state_changed() = 0;
};

class preferences_page_instance : public service_base {
    ORVEX_SERVICE_CLASS(preferences_page_instance, "{8C2E6A4F-17B3-4D59-A0C8-E4F61B3D9A75}")
public:
    virtual uint32_t get_state() = 0;  // preferences_state bits
    virtual HWND get_wnd() = 0;
    virtual void apply() = 0;
    virtual void reset() = 0;
};

class preferences_page : public service_base {
    ORVEX_SERVICE_CLASS(preferences_page, "{7255E8D0-3FCF-4781-B93B-D06CB88DFAFA}")
public:
    virtual const char* get_name() = 0;
    virtual guid get_guid() = 0;
    virtual guid get_parent_guid() = 0;
    // The address the Help button opens; false when the page has none.
    virtual bool get_help_url(string_out& out) = 0;
    virtual double get_sort_priority() { return 0.0; }
};

class preferences_page_v3 : public preferences_page {
    ORVEX_EXTENSION(preferences_page_v3, preferences_page, "{E4A1B7C2-5D38-4F90-9B6E-0C27D8A5F314}")
public:
    virtual service_ptr_t<preferences_page_instance> instantiate(HWND parent,
                                                                 preferences_page_callback* callback) = 0;
};

}  // namespace orvex
