#pragma once
// The two built-in presets, stored as settings blobs.
#include <cstdint>
#include <span>

#include "quenby/settings/spectrum_settings.h"

namespace quenby {

// Preset n (1 or 2) as its blob; empty for any other n.
std::span<const uint8_t> preset_blob(int n);

// Preset 2's fixed block: the defaults under every load.
std::span<const uint8_t, fixed_block_size> default_fixed_block();

// Loads preset n (1 or 2) through the common loader; false for any other n.
bool load_preset(SpectrumSettings& settings, int n, SettingsOwner* owner = nullptr);

}  // namespace quenby
