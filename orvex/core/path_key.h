#pragma once
// Track paths as the library tells them apart: as Windows compares file names, without
// regard to case (letters beyond ASCII too where the system folds them, on Windows), with
// '/' and '\' alike. Two spellings of one file are one track.
#include <cstdint>
#include <string_view>

namespace orvex::core {

// Equal for paths that are the same() path.
uint32_t path_hash(std::string_view path);
bool same_path(std::string_view a, std::string_view b);

}  // namespace orvex::core
