/*
 * Tests the configuration file format and the element configuration: a file read must start with
 * config_file_tag and leaves settings untouched when the tag is short or foreign, a file write
 * puts the tag before the settings blob, and an element configuration carries the bare blob under
 * the element guid, while loading accepts data under any guid.
 */
#include <gtest/gtest.h>

#include "host/exceptions.h"
#include "quenby/settings/config_file.h"
#include "quenby/settings/element_config.h"
#include "quenby/settings/presets.h"

namespace quenby {
namespace {

// Gives the file layout: the tag bytes followed by the blob.
std::vector<uint8_t> tagged(std::span<const uint8_t> blob) {
    std::vector<uint8_t> out;
    out.reserve(config_file_tag.size() + blob.size());
    for (uint8_t b : config_file_tag) out.push_back(b);
    for (uint8_t b : blob) out.push_back(b);
    return out;
}

// Reads the bytes through an in-memory stream, as a file import would.
void read_file(const std::vector<uint8_t>& bytes, SpectrumSettings& s) {
    orvex::stream_reader_memory reader(bytes.data(), bytes.size());
    read_config_file(reader, s);
}

TEST(ConfigFile, TagIsTheElementGuidInStoredOrder) {
    uint8_t bytes[16];
    // The tag equals the element guid in the byte order guid_to_bytes stores it in.
    orvex::guid_to_bytes(spectrum_element_guid, bytes);
    EXPECT_TRUE(std::equal(config_file_tag.begin(), config_file_tag.end(), bytes));
}

TEST(ConfigFile, ShortOrForeignTagIsRejectedBeforeLoading) {
    std::vector<uint8_t> ten(config_file_tag.begin(), config_file_tag.begin() + 10);
    std::vector<uint8_t> foreign = tagged(preset_blob(1));
    // Flipping the low bit of byte 15 makes the tag foreign while keeping its length.
    foreign[15] ^= 1;
    // A ten-byte prefix, a foreign tag and an empty file must each throw the data error and leave
    // preset 2 loaded.
    for (const auto& bytes : {ten, foreign, std::vector<uint8_t>{}}) {
        SpectrumSettings s{};
        ASSERT_TRUE(load_preset(s, 2));
        try {
            read_file(bytes, s);
            ADD_FAILURE() << "no error";
        } catch (const orvex::exception_io_data& e) {
            EXPECT_STREQ(e.what(), "Unsupported format or corrupted file");
        }
        EXPECT_EQ(settings_blob(s), std::vector<uint8_t>(preset_blob(2).begin(), preset_blob(2).end()));
    }
}

TEST(ConfigFile, TagAloneChangesNothing) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 2));
    // A tag with nothing after it is read without error and loads nothing.
    read_file(tagged({}), s);
    EXPECT_EQ(settings_blob(s), std::vector<uint8_t>(preset_blob(2).begin(), preset_blob(2).end()));
}

TEST(ConfigFile, TagAndPreset1GiveThePreset) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 2));
    read_file(tagged(preset_blob(1)), s);
    SpectrumSettings preset{};
    ASSERT_TRUE(load_preset(preset, 1));
    EXPECT_EQ(settings_blob(s), settings_blob(preset));
}

TEST(ConfigFile, ExportOfPreset2Is72Bytes) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 2));
    std::vector<uint8_t> out;
    orvex::stream_writer_buffer writer(out);
    write_config_file(writer, s);
    // The tag plus preset 2's blob makes 72 bytes.
    EXPECT_EQ(out.size(), 72u);
    EXPECT_EQ(out, tagged(preset_blob(2)));
}

TEST(ElementConfig, GetConfigurationHoldsTheBlob) {
    SpectrumSettings s{};
    ASSERT_TRUE(load_preset(s, 1));
    orvex::service_ptr_t<orvex::ui_element_config> config = get_element_config(s);
    EXPECT_EQ(config->get_guid(), spectrum_element_guid);
    const uint8_t* data = static_cast<const uint8_t*>(config->get_data());
    EXPECT_EQ(std::vector<uint8_t>(data, data + config->get_data_size()),
              std::vector<uint8_t>(preset_blob(1).begin(), preset_blob(1).end()));
    // The configuration also answers a query for its own interface.
    EXPECT_TRUE(config.query<orvex::ui_element_config>().is_valid());
}

TEST(ElementConfig, DefaultConfigurationIsEmptyAndLoadsNothing) {
    orvex::service_ptr_t<orvex::ui_element_config> config = default_element_config();
    EXPECT_EQ(config->get_guid(), spectrum_element_guid);
    EXPECT_EQ(config->get_data_size(), 0u);
    SpectrumSettings s{};
    // An empty configuration makes set_element_config report false and leaves the settings
    // unloaded.
    EXPECT_FALSE(set_element_config(*config, s));
    EXPECT_FALSE(s.loaded());
}

// Reports the null guid but carries preset 2's blob; its reference counts are constant because it
// lives on the stack.
class ForeignConfig final : public orvex::ui_element_config {
public:
    int add_ref() noexcept override { return 1; }
    int release() noexcept override { return 1; }
    orvex::guid get_guid() const override { return orvex::null_guid; }
    const void* get_data() const override { return preset_blob(2).data(); }
    size_t get_data_size() const override { return preset_blob(2).size(); }
};

TEST(ElementConfig, SetConfigurationIgnoresTheTag) {
    ForeignConfig config;
    SpectrumSettings s{};
    ASSERT_TRUE(set_element_config(config, s));
    EXPECT_EQ(settings_blob(s), std::vector<uint8_t>(preset_blob(2).begin(), preset_blob(2).end()));
}

TEST(ElementConfig, UnloadedSettingsGiveAnEmptyConfiguration) {
    SpectrumSettings s{};
    // Settings never loaded serialize to an empty configuration.
    EXPECT_EQ(get_element_config(s)->get_data_size(), 0u);
}

}  // namespace
}  // namespace quenby
