#pragma once
// Configuration files: the 16-byte file tag followed by a settings blob. The portable half of
// import and export; the dialogs and message boxes around it are in config_file_dialogs.h.
#include <array>
#include <cstdint>

#include "host/guid.h"
#include "host/streams.h"
#include "quenby/settings/spectrum_settings.h"

namespace quenby {

// Identifier of the spectrum element; also the tag of configuration files and objects.
inline constexpr orvex::guid spectrum_element_guid = orvex::make_guid("{9F091E00-9208-408D-818A-1619B19AA41A}");

// The tag in its stored (in-memory) byte order.
inline constexpr std::array<uint8_t, 16> config_file_tag{0x00, 0x1E, 0x09, 0x9F, 0x08, 0x92, 0x8D, 0x40,
                                                         0x81, 0x8A, 0x16, 0x19, 0xB1, 0x9A, 0xA4, 0x1A};

// Checks the tag and loads the blob that follows it. A short or different tag raises
// exception_io_data before anything is loaded; stream errors pass through.
void read_config_file(orvex::stream_reader& reader, SpectrumSettings& settings, SettingsOwner* owner = nullptr);

// The tag, then the blob.
void write_config_file(orvex::stream_writer& writer, const SpectrumSettings& settings);

}  // namespace quenby
