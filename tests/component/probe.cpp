// The probe's entry, settings and lookup services.
#include <vector>

#include "host/cfg_var.h"
#include "host/component_client.h"
#include "host/componentversion.h"
#include "host/service_factory.h"
#include "tests/component/probe_api.h"
#include "tests/component/probe_settings.h"

// Exported with C linkage so the host can find it by its plain name. It hands the host's core and
// module handle to component_entry together with interface_version, and the component client that
// comes back is what the host talks to.
extern "C" orvex::component_client* orvex_get_interface(orvex::core_api* core, void* module) {
    return orvex::component_entry(core, module, probe::interface_version);
}

namespace probe {

using namespace orvex;

namespace {

// Registered twice, so looking it up is ambiguous.
class probe_twin : public service_base {
    ORVEX_SERVICE_CLASS(probe_twin, "{A365FA50-1334-470C-AB87-4CEE81E27C72}")
};
// Two distinct implementations of the same service class, each with its own factory below, so a
// lookup that expects one implementation of probe_twin finds two.
class TwinA : public probe_twin {};
class TwinB : public probe_twin {};

// Registered without the extension the lookup asks for.
class probe_plain : public service_base {
    ORVEX_SERVICE_CLASS(probe_plain, "{012FEB2A-AA7B-4E7A-93CC-091374A0A51F}")
};
// The extension is declared, but Plain below implements only probe_plain, so asking for
// probe_plain_ext finds the service class without the extension.
class probe_plain_ext : public probe_plain {
    ORVEX_EXTENSION(probe_plain_ext, probe_plain, "{5CBAE8DC-35C6-4800-AEA2-CA3BEC747996}")
};
class Plain : public probe_plain {};

// Nobody registers this one.
class probe_missing : public service_base {
    ORVEX_SERVICE_CLASS(probe_missing, "{59B2F377-D85B-4B9B-B338-09385D2784FA}")
};

class Control : public probe_control {
public:
    // Each lookup is made only for its outcome, and the returned pointer is dropped at once. Any
    // kind other than 0 to 2, lookup_present included, asks for probe_control, which
    // control_factory registers, so that lookup has one implementation to find.
    void lookup(uint32_t kind) override {
        switch (kind) {
            case lookup_missing: standard_api_create_t<probe_missing>(); break;
            case lookup_duplicated: standard_api_create_t<probe_twin>(); break;
            case lookup_extension: standard_api_create_t<probe_plain_ext>(); break;
            default: standard_api_create_t<probe_control>(); break;
        }
    }
    // The counter, label and record calls read and write the settings declared at the end of this
    // file, which are the same variables the menu commands change.
    int32_t get_counter() override { return counter; }
    void set_counter(int32_t value) override { counter = value; }
    void get_label(string_out& out) override { out.set_string(label.get()); }
    void set_label(const char* text) override { label = text; }
    uint32_t get_record_count() override { return uint32_t(records.get_count()); }
    void add_record(uint32_t value) override { records.add_item(Record{value}); }
    bool get_services_initialised() override { return services_initialised(); }
    void get_library_path(string_out& path, string_out& name) override {
        path.set_string(component_path());
        name.set_string(component_file_name());
    }
    void* get_module() override { return module_handle(); }
};

class Version : public componentversion {
public:
    void get_file_name(string_out& out) override { out.set_string(component_file_name()); }
    void get_component_name(string_out& out) override { out.set_string("Probe"); }
    void get_component_version(string_out& out) override { out.set_string("1.0"); }
    void get_about_message(string_out& out) override { out.set_string("Test component of the stand-in host.\n"); }
};

// Each single-instance factory registers one service object; the two twin factories are what make
// probe_twin ambiguous.
service_factory_single_t<Control> control_factory;
service_factory_single_t<TwinA> twin_a_factory;
service_factory_single_t<TwinB> twin_b_factory;
service_factory_single_t<Plain> plain_factory;
service_factory_single_t<Version> version_factory;

}  // namespace

// Declared outside the anonymous namespace so probe_commands.cpp can reach them; each is keyed by
// its GUID from probe_api.h.
cfg_int_t<int32_t> counter(counter_guid, counter_default);
cfg_string label(label_guid, label_default);
cfg_objList<Record> records(records_guid);

// The writer and reader must stay symmetric. Each record is exactly four bytes, little-endian, so
// a value of 0x01020304 is stored as 04 03 02 01 and read back the same way.
void write_object(stream_writer& out, const Record& r, abort_callback& abort) { out.write_lendian<uint32_t>(r.value, abort); }
void read_object(stream_reader& in, Record& r, abort_callback& abort) { r.value = in.read_lendian<uint32_t>(abort); }

}  // namespace probe
