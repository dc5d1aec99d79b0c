/*
 * Frames the settings blob as a file: reading checks the tag and only then loads; writing emits
 * the tag and then saves.
 */
#include "quenby/settings/config_file.h"

#include <algorithm>

#include "host/exceptions.h"

namespace quenby {

void read_config_file(orvex::stream_reader& reader, SpectrumSettings& settings, SettingsOwner* owner) {
    uint8_t tag[config_file_tag.size()];
    // A short read fails the first test, so std::equal never compares bytes the read did not fill.
    if (reader.read(tag, sizeof tag, orvex::abort_never()) != sizeof tag ||
        !std::equal(config_file_tag.begin(), config_file_tag.end(), tag))
        throw orvex::exception_io_data();
    load_settings(settings, reader, owner);
}

void write_config_file(orvex::stream_writer& writer, const SpectrumSettings& settings) {
    writer.write(config_file_tag.data(), config_file_tag.size(), orvex::abort_never());
    save_settings(settings, writer);
}

}  // namespace quenby
