// probe.dll loaded in-process through ComponentSet, as orvex.exe loads every component.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "host/cfg_var.h"
#include "host/componentversion.h"
#include "host/mainmenu.h"
#include "host/ui_element.h"
#include "orvex/app/component_set.h"
#include "orvex/shared/shared.h"
#include "tests/component/probe_api.h"
#include "orvex/app/win_text.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

// One entry of a configuration stream: GUID, u32 LE size, bytes.
void put_entry(std::vector<uint8_t>& out, const guid& id, const std::vector<uint8_t>& bytes) {
    // The GUID's 16 bytes come first, in the order guid_to_bytes gives them.
    uint8_t raw[16];
    guid_to_bytes(id, raw);
    out.insert(out.end(), raw, raw + 16);
    // The size is written little-endian, lowest byte first: three bytes of data become 03 00 00
    // 00.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bytes.size() >> (8 * i)));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

class ComponentLoading : public ::testing::Test {
protected:
    void SetUp() override { shared_seam_enable(true); }
    // Unloading here means a test that stops midway still releases the control, the set and the
    // registry before the next test.
    void TearDown() override { unload(); }

    std::string config_path() const { return profile / "config\\probe.dll.bin"; }

    // A restarted host's profile (after the set that used the last one is gone).
    Profile& new_keeper() {
        // Each call makes a new Profile over the same folder, so a reload reads what the previous
        // set stored. load resets the old set first, so the old keeper is no longer in use when it
        // is replaced.
        keeper = std::make_unique<Profile>(profile.path());
        return *keeper;
    }

    // Loads probe.dll into a fresh registry, as a restarted host would.
    void load() {
        // Any earlier set is torn down first, so what it stores is on disk before the new set
        // reads it (the restart test reads the file right after unload).
        unload();
        registry = std::make_unique<core::ServiceRegistry>();
        set_core(registry.get());
        set = std::make_unique<ComponentSet>(*registry, new_keeper(),
                                             [this](const std::string& line) { reports.push_back(line); });
        ASSERT_TRUE(set->load(probe_folder() + "\\probe.dll"));
        // The control is created only after load has registered probe.dll's factories; the first
        // test checks that exactly one is registered.
        control = standard_api_create_t<probe::probe_control>();
    }
    void unload() {
        // Teardown runs in reverse order. The control first, since it lives in probe.dll. Then the
        // set, whose destruction frees the module, as the shutdown test shows. Then the registry,
        // and last the core pointer, so the core never points at a destroyed registry.
        control.release();
        set.reset();
        registry.reset();
        set_core(nullptr);
    }

    TempFolder profile;
    std::unique_ptr<Profile> keeper;
    std::unique_ptr<core::ServiceRegistry> registry;
    std::unique_ptr<ComponentSet> set;
    service_ptr_t<probe::probe_control> control;
    std::vector<std::string> reports;
};

TEST_F(ComponentLoading, EnumeratesTheFactoriesAndTellsTheClientItsPlace) {
    load();
    struct Expect {
        guid cls;
        size_t count;
    } table[] = {
        {probe::probe_control::class_guid, 1},
        {componentversion::class_guid, 1},
        {mainmenu_commands::class_guid, 2},  // the Probe and Probe UI popups' commands
        {mainmenu_group::class_guid, 2},
        {ui_element::class_guid, 1},
        {make_guid("{A365FA50-1334-470C-AB87-4CEE81E27C72}"), 2},  // the twins
    };
    // Each class must have exactly the listed number of registered services; the last GUID is
    // registered twice.
    for (const Expect& e : table)
        EXPECT_EQ(registry->get_service_count(registry->find_service_class(e.cls)), e.count) << guid_to_string(e.cls);

    ASSERT_EQ(set->components().size(), 1u);
    const LoadedComponent& c = set->components()[0];
    EXPECT_EQ(c.file_name, "probe.dll");
    EXPECT_EQ(c.client->get_version(), probe::interface_version);
    string8 path, name;
    control->get_library_path(path, name);
    EXPECT_EQ(name.str(), "probe.dll");
    EXPECT_EQ(path.str(), c.path);
    // Characters 1 and 2 of a drive path are ":\", as in "C:\...", so the path the client was told
    // is absolute.
    EXPECT_EQ(path.str().substr(1, 2), ":\\");
    EXPECT_EQ(control->get_module(), static_cast<void*>(c.module.get()));
    EXPECT_TRUE(control->get_services_initialised());
    EXPECT_TRUE(reports.empty());
}

TEST_F(ComponentLoading, ShutdownTellsTheClientAndEmptiesTheRegistryThenFreesTheModule) {
    load();
    // Kept as a raw pointer because shutdown empties the registry; it stays usable only while
    // probe.dll is mapped.
    probe::probe_control* raw = control.get_ptr();  // a static singleton: valid until FreeLibrary
    set->shutdown();
    EXPECT_FALSE(raw->get_services_initialised());
    EXPECT_EQ(registry->find_service_class(probe::probe_control::class_guid), nullptr);
    // After shutdown the module is still loaded; only unload, which destroys the set, frees it.
    EXPECT_NE(GetModuleHandleW(L"probe.dll"), nullptr);
    unload();
    EXPECT_EQ(GetModuleHandleW(L"probe.dll"), nullptr);
}

// Each lookup error is raised inside probe.dll and caught here by its type, with its text.
TEST_F(ComponentLoading, LookupErrorsRaisedInsideTheComponentReachTheHost) {
    load();
    // A C++20 template lambda, called with the expected exception type spelled out. The handler
    // for that type comes before std::exception, so a matching error is caught by its own type;
    // any other std::exception is a failure that shows its text.
    auto expect_error = [&]<class E>(uint32_t kind, const char* text) {
        try {
            control->lookup(kind);
            ADD_FAILURE() << "no error for kind " << kind;
        } catch (const E& e) {
            EXPECT_STREQ(e.what(), text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "wrong type for kind " << kind << ": " << e.what();
        }
    };
    expect_error.operator()<exception_service_not_found>(probe::probe_control::lookup_missing, "Service not found");
    expect_error.operator()<exception_service_duplicated>(probe::probe_control::lookup_duplicated, "Service duplicated");
    expect_error.operator()<exception_service_extension_not_found>(probe::probe_control::lookup_extension,
                                                                   "Service extension not found");
    EXPECT_NO_THROW(control->lookup(probe::probe_control::lookup_present));
}

TEST_F(ComponentLoading, ConfigurationSurvivesARestartByteForByte) {
    load();
    // The values stress the stream: a negative counter, a label with multi-byte UTF-8, and records
    // that include the largest 32-bit value.
    control->set_counter(-123456);
    control->set_label("h\xC3\xA9llo, world");
    control->add_record(1);
    control->add_record(0xFFFFFFFF);
    unload();
    // Read only after unload, once the set is gone; no ".tmp" file may be left beside it.
    const std::vector<uint8_t> first = read_bytes(config_path());
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(file_exists(config_path() + ".tmp"));

    load();
    EXPECT_EQ(control->get_counter(), -123456);
    string8 label;
    control->get_label(label);
    EXPECT_EQ(label.str(), "h\xC3\xA9llo, world");
    EXPECT_EQ(control->get_record_count(), 2u);
    unload();
    // Saving again with nothing changed must give exactly the same bytes as the first save.
    EXPECT_EQ(read_bytes(config_path()), first);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ComponentLoading, SettingsWithoutAStoredEntryKeepTheirDefaults) {
    std::vector<uint8_t> stream;
    // 2A 00 00 00 is 42 little-endian, the counter value checked below. Label and records get no
    // entry and must keep their defaults.
    put_entry(stream, probe::counter_guid, {0x2A, 0, 0, 0});
    // A GUID that no setting claims; its three bytes must be skipped without a report.
    put_entry(stream, make_guid("{00000000-1111-2222-3333-444444444444}"), {1, 2, 3});  // nobody's
    make_folder(profile / "config");
    write_bytes(config_path(), stream);

    load();
    EXPECT_EQ(control->get_counter(), 42);
    string8 label;
    control->get_label(label);
    EXPECT_EQ(label.str(), probe::label_default);
    EXPECT_EQ(control->get_record_count(), 0u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ComponentLoading, AComponentsReaderErrorIsReportedAndTheHostGoesOn) {
    std::vector<uint8_t> stream;
    put_entry(stream, probe::counter_guid, {5, 0, 0, 0});
    // The records entry claims three records but carries only one 4-byte value, so reading it
    // fails. The counter entry before it has already been applied, which is why 5 survives.
    put_entry(stream, probe::records_guid, {3, 0, 0, 0, 9, 0, 0, 0});  // three records, one present
    make_folder(profile / "config");
    write_bytes(config_path(), stream);

    load();
    ASSERT_EQ(reports.size(), 1u);
    // Exactly one report, naming the file and the reader's error; the component stays loaded with
    // its services initialised.
    EXPECT_EQ(reports[0], "probe.dll: configuration not restored: Unsupported format or corrupted file");
    EXPECT_EQ(control->get_counter(), 5);
    EXPECT_EQ(control->get_record_count(), 0u);
    EXPECT_TRUE(control->get_services_initialised());
}

TEST_F(ComponentLoading, GarbageConfigurationNeverStopsTheHost) {
    make_folder(profile / "config");
    // Each payload goes through a full load and unload. The host must come up with services
    // initialised and at most one report per payload.
    for (const std::vector<uint8_t>& garbage : std::vector<std::vector<uint8_t>>{
             {},                                                            // empty
             {1, 2, 3},                                                     // shorter than a GUID
             std::vector<uint8_t>(16, 0xAB),                                // a GUID without its size
             [] {
                 std::vector<uint8_t> s;
                 put_entry(s, probe::label_guid, {'a', 'b'});
                 // Bytes 16..19 are the size field, set to 0x7FFFFFFF while only two bytes follow.
                 s[16] = 0xFF, s[17] = 0xFF, s[18] = 0xFF, s[19] = 0x7F;  // size beyond the data
                 return s;
             }(),
         }) {
        write_bytes(config_path(), garbage);
        reports.clear();
        load();
        EXPECT_TRUE(control->get_services_initialised());
        EXPECT_LE(reports.size(), 1u);
        unload();
    }
}

// The folder holds four things: the probe, a system DLL that loads but is no component, a text
// file named like a DLL, and a folder named sub.dll. Only the probe is kept, and only the text
// file is reported.
TEST_F(ComponentLoading, FolderLoadingSkipsDllsThatAreNoComponentsAndReportsBrokenOnes) {
    TempFolder folder;
    copy_file(probe_folder() + "\\probe.dll", folder / "probe.dll");
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    copy_file(narrow(system) + "\\version.dll", folder / "aaa-version.dll");
    write_text(folder / "broken.dll", "not a program");
    make_folder(folder / "sub.dll");

    registry = std::make_unique<core::ServiceRegistry>();
    set_core(registry.get());
    set = std::make_unique<ComponentSet>(*registry, new_keeper(),
                                         [this](const std::string& line) { reports.push_back(line); });
    set->load_folder(folder.path());
    ASSERT_EQ(set->components().size(), 1u);
    EXPECT_EQ(set->components()[0].file_name, "probe.dll");
    ASSERT_EQ(reports.size(), 1u);
    // rfind at position 0 is a starts-with test; the rest of the report is not checked.
    EXPECT_EQ(reports[0].rfind("broken.dll: cannot load: ", 0), 0u) << reports[0];
    unload();
}

TEST_F(ComponentLoading, AMissingComponentsFolderLoadsNothing) {
    registry = std::make_unique<core::ServiceRegistry>();
    set = std::make_unique<ComponentSet>(*registry, new_keeper(),
                                         [this](const std::string& line) { reports.push_back(line); });
    // A folder that does not exist loads nothing and reports nothing.
    set->load_folder(profile / "no-such-folder");
    EXPECT_TRUE(set->components().empty());
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace orvex::app::test
