// Stored layouts of any shape: decoding answers a layout or a reason, and what it accepts
// encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orvex/core/layout_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    orvex::core::LayoutData layout;
    std::string error;
    if (orvex::core::LayoutData::decode(bytes, layout, error) && layout.encode() != bytes) __builtin_trap();
    orvex::core::WindowPlacement placement;
    if (orvex::core::WindowPlacement::decode(bytes, placement) && placement.encode() != bytes) __builtin_trap();
    return 0;
}
