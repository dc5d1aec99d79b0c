#pragma once
// The stored layout of the host's main window: UI elements side by side, each with its
// element GUID, its width in pixels and its configuration bytes. Portable.
//
// Stored form (little-endian):
//   16 bytes  layout kind: horizontal_splitter (nothing else is known)
//   u32       format version, 1
//   u32       element count, at most max_elements
//   per element: 16 bytes element GUID, u32 width (at most max_width), u32 size (at most
//             max_config_size), then that many configuration bytes
// Nothing may follow the last element.
#include <cstdint>
#include <string>
#include <vector>

#include "host/guid.h"

namespace orvex::core {

struct LayoutEntry {
    guid element;
    int32_t width = 0;
    std::vector<uint8_t> config;
};

struct LayoutData {
    static constexpr guid horizontal_splitter = make_guid("{8E3A51D2-6F0B-4C3E-9A71-2D5B4C8E1F03}");
    static constexpr uint32_t version = 1;
    static constexpr uint32_t max_elements = 64;
    static constexpr uint32_t max_width = 100000;
    static constexpr uint32_t max_config_size = 16u << 20;

    std::vector<LayoutEntry> entries;

    std::vector<uint8_t> encode() const;
    // False with the reason in `error` when the bytes are not a layout this host wrote;
    // `out` is then untouched.
    static bool decode(const std::vector<uint8_t>& bytes, LayoutData& out, std::string& error);
};

// The main window's placement: its normal rectangle in screen pixels and whether it was
// maximised. Stored as five little-endian 32-bit values.
struct WindowPlacement {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool maximised = false;

    std::vector<uint8_t> encode() const;
    // False for anything but 20 bytes of a rectangle with a positive size below 100000 pixels.
    static bool decode(const std::vector<uint8_t>& bytes, WindowPlacement& out);
};

}  // namespace orvex::core
