/*
 * Checks the component's identity as the host sees it: which file names count as the installed
 * library, and what the interface version and version record report. It also checks whether the
 * installation validator accepts a reported path. The name table calls file_name_matches directly.
 * The other tests register every service factory in a fresh host, get the component client from
 * the registry, report a library path through it, and then read the services that use that path.
 */
#include "kestrova/integration/component_info.h"

#include <gtest/gtest.h>

#include "host/component_client.h"
#include "host/core_api.h"
#include "orvex/core/host.h"

namespace kestrova {
namespace {

// One row of the file-name table: a full path, and whether its last part must be accepted as the
// expected name.
struct NameCase {
    const char* path;
    bool accepted;
};

class FileNameTable : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameTable, LastPathPartMustBeExactlyTheExpectedName) {
    EXPECT_EQ(file_name_matches(GetParam().path, "kestrova.dll"), GetParam().accepted) << GetParam().path;
}

// The accepted rows show that backslash, slash, bar and colon each end a folder part. The rejected
// rows show the match is exact and case-sensitive: changed case, a suffix, a prefix, a trailing
// space, a trailing separator or an empty path all fail.
INSTANTIATE_TEST_SUITE_P(Paths, FileNameTable,
                         testing::Values(NameCase{"kestrova.dll", true},
                                         NameCase{"C:\\Program Files\\Orvex\\components\\kestrova.dll", true},
                                         NameCase{"/home/u/components/kestrova.dll", true},
                                         NameCase{"archive.zip|kestrova.dll", true}, NameCase{"C:kestrova.dll", true},
                                         NameCase{"C:\\x/y|z:kestrova.dll", true},
                                         NameCase{"C:\\components\\Kestrova.dll", false},
                                         NameCase{"KESTROVA.DLL", false},
                                         NameCase{"C:\\components\\kestrova.dll.bak", false},
                                         NameCase{"C:\\components\\my_kestrova.dll", false},
                                         NameCase{"C:\\kestrova.dll\\", false}, NameCase{"kestrova.dll ", false},
                                         NameCase{"", false}, NameCase{"C:\\kestrova.dll\\other.dll", false}));

// The services are reached the way the host reaches them: through the registry.
class ComponentInfo : public testing::Test {
protected:
    // Every factory on the list is registered before the client is requested, so the lookup runs
    // over the full set of services.
    void SetUp() override {
        host_.registry().add_factories(orvex::service_factory_base::list_head());
        client_ = orvex_get_interface(&host_.registry(), nullptr);
    }
    orvex::core::Host host_;
    orvex::component_client* client_ = nullptr;
};

TEST_F(ComponentInfo, ClientReportsInterfaceVersion78) { EXPECT_EQ(client_->get_version(), 78u); }

TEST_F(ComponentInfo, VersionRecordNamesTheComponentAndTheReportedFile) {
    // The second argument, not the path, is what get_file_name reports back below.
    client_->set_library_path("C:\\orvex\\components\\kestrova.dll", "kestrova");
    auto version = orvex::standard_api_create_t<orvex::componentversion>();
    orvex::string8 file, name, number, about;
    version->get_file_name(file);
    version->get_component_name(name);
    version->get_component_version(number);
    version->get_about_message(about);
    EXPECT_EQ(file.str(), "kestrova");
    EXPECT_EQ(name.str(), "Kestrova");
    EXPECT_EQ(number.str(), "0.1.5");
    // One describing line and one credits line, each ended by a line feed.
    const std::string& text = about.str();
    ASSERT_FALSE(text.empty());
    size_t first = text.find('\n');
    ASSERT_NE(first, std::string::npos);
    // The checks first > 0 and second > first + 1 require both lines to be non-empty, and second
    // being the last index means nothing follows the credits line.
    EXPECT_GT(first, 0u);
    size_t second = text.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_GT(second, first + 1);
    EXPECT_EQ(second, text.size() - 1);
}

TEST_F(ComponentInfo, ValidatorChecksThePathTheHostReported) {
    // The validator is created before any path is reported and still sees each later one, so it
    // checks whatever path was reported last.
    auto validator = orvex::standard_api_create_t<orvex::component_installation_validator>();
    client_->set_library_path("Z:\\stage\\components\\kestrova.dll", "kestrova");
    EXPECT_TRUE(validator->is_installed_correctly());
    // This path differs from the accepted one only in the case of one letter, and that alone makes
    // it fail.
    client_->set_library_path("Z:\\stage\\components\\Kestrova.dll", "Kestrova");
    EXPECT_FALSE(validator->is_installed_correctly());
    client_->set_library_path("", "");
    EXPECT_FALSE(validator->is_installed_correctly());
}

}  // namespace
}  // namespace kestrova
