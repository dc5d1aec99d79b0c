#pragma once
// The component's configuration object for layout elements: the element GUID and a growable
// byte buffer that save_settings appends to.
#include <cstdint>
#include <vector>

#include "host/streams.h"
#include "host/ui_element.h"
#include "quenby/settings/spectrum_settings.h"

namespace quenby {

class SpectrumElementConfig : public orvex::ui_element_config, public orvex::stream_writer {
public:
    orvex::guid get_guid() const override;
    const void* get_data() const override { return data_.data(); }
    size_t get_data_size() const override { return data_.size(); }
    void write(const void* buffer, size_t size, orvex::abort_callback& abort) override;

private:
    std::vector<uint8_t> data_;
};

// The settings as a new configuration object (empty for a record never loaded).
orvex::service_ptr_t<orvex::ui_element_config> get_element_config(const SpectrumSettings& settings);

// The element's default configuration: the tag and no data.
orvex::service_ptr_t<orvex::ui_element_config> default_element_config();

// Loads the object's data, whatever its tag.
bool set_element_config(const orvex::ui_element_config& config, SpectrumSettings& settings,
                        SettingsOwner* owner = nullptr);

}  // namespace quenby
