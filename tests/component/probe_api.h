#pragma once
// The probe test component's own interface, shared by the component and the tests that
// load it. The probe registers:
//   probe_control            the calls below
//   probe_twin (twice)       so that its lookup is duplicated
//   probe_plain              without its extension probe_plain_ext
//   componentversion         "Probe" "1.0"
//   a "Probe" popup in the Help menu with the commands listed in probe_commands.cpp
// and three settings: a counter (int32, default 7), a label (text, default "probe") and a
// list of u32 records (empty by default; a truncated entry makes it raise the host's
// "Unsupported format or corrupted file").
#include <cstdint>

#include "host/service.h"
#include "host/string_out.h"

namespace probe {

class probe_control : public orvex::service_base {
    ORVEX_SERVICE_CLASS(probe_control, "{FD6A908B-D022-41C8-9CE7-BA9A58B17B24}")
public:
    enum lookup_kind : uint32_t { lookup_missing = 0, lookup_duplicated = 1, lookup_extension = 2, lookup_present = 3 };
    // Looks a service up through the host from inside the probe; the host's error passes out.
    virtual void lookup(uint32_t kind) = 0;

    virtual int32_t get_counter() = 0;
    virtual void set_counter(int32_t value) = 0;
    virtual void get_label(orvex::string_out& out) = 0;
    virtual void set_label(const char* text) = 0;
    virtual uint32_t get_record_count() = 0;
    virtual void add_record(uint32_t value) = 0;

    // What the host told the probe's component client.
    virtual bool get_services_initialised() = 0;
    virtual void get_library_path(orvex::string_out& path, orvex::string_out& name) = 0;
    virtual void* get_module() = 0;
};

constexpr uint32_t interface_version = 1;
constexpr int32_t counter_default = 7;
constexpr const char* label_default = "probe";
constexpr orvex::guid counter_guid = orvex::make_guid("{4F9BC183-B4EA-4FD5-83FF-762471567E11}");
constexpr orvex::guid label_guid = orvex::make_guid("{543DA2C6-C3AC-43C4-B901-9F56DA390D85}");
constexpr orvex::guid records_guid = orvex::make_guid("{6A558FBF-8FB6-48E4-B7FD-7644EBC57A2F}");

constexpr orvex::guid popup_guid = orvex::make_guid("{1CB5FDF7-D142-4397-BF24-E3288BF7D77E}");
constexpr orvex::guid bump_guid = orvex::make_guid("{CCA90756-3A2B-4268-95B3-54C8E921CC58}");
constexpr orvex::guid double_guid = orvex::make_guid("{5F508AB1-E387-48D6-899E-26B3B8BD0E9C}");

}  // namespace probe
