/*
 * Adapts the settings blob to the host's layout-element configuration object. The object is itself
 * the stream writer that save_settings fills, and set_element_config reads its bytes back through
 * a memory reader.
 */
#include "quenby/settings/element_config.h"

#include "quenby/settings/config_file.h"

namespace quenby {

orvex::guid SpectrumElementConfig::get_guid() const { return spectrum_element_guid; }

void SpectrumElementConfig::write(const void* buffer, size_t size, orvex::abort_callback&) {
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // Appends, so successive writes build the blob in order.
    data_.insert(data_.end(), bytes, bytes + size);
}

orvex::service_ptr_t<orvex::ui_element_config> get_element_config(const SpectrumSettings& settings) {
    orvex::service_ptr_t<SpectrumElementConfig> config = orvex::make_service<SpectrumElementConfig>();
    save_settings(settings, *config);
    return config;
}

orvex::service_ptr_t<orvex::ui_element_config> default_element_config() {
    return orvex::make_service<SpectrumElementConfig>();
}

bool set_element_config(const orvex::ui_element_config& config, SpectrumSettings& settings, SettingsOwner* owner) {
    orvex::stream_reader_memory reader(config.get_data(), config.get_data_size());
    // Empty data, as in the default object, returns false and leaves the settings and the owner
    // untouched.
    return load_settings(settings, reader, owner);
}

}  // namespace quenby
