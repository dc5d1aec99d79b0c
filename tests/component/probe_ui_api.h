#pragma once
// The probe's user-interface parts, for the GUI host's tests:
//   - a UI element "Probe element" (group "Playback Visualization", user-addable, bumpable)
//     whose instances paint the left half of their client area in the colour of their
//     configuration and the right half in right_colour, and log what the host does to them;
//   - a "Probe UI" popup in the Help menu whose "Log" command shows the log as a message box
//     captioned "Probe UI" (entries joined by "; ") and clears it.
// Element configuration: bytes 0-3 the left colour (0x00BBGGRR, little-endian), byte 4
// flags (bit 0: the instance defers its last release to a main-thread task). Shorter
// configurations leave the rest at empty_colour and no flags. The default configuration is
// red with no flags.
// Log entries: "instantiate <hex>", "font yes|no", "visibility <p1> <p2>", "font changed
// yes|no", "release", "release deferred", "destroy", "deleted", "context build <n items
// before>", "context command <id - first>", "own menu <id>", "key <vk>", "left <x> <y>",
// "left double <x> <y>", "middle <x> <y>", "bumped", "full screen".
// A panel "Probe panel" (category "Probes", extension panel_guid) whose window is filled with
// the colour of its configuration (bytes 0-2, 0xBBGGRR; default 00800000, dark green; shorter
// configurations give empty_colour) and labelled with the host's panel font when the host
// offers its font service, its own font otherwise. Its one menu item is a command "Probe panel
// command". Panel log entries: "panel create <hex>", "panel config <hex>" (configuration set
// by the host), "panel transfer", "panel destroy", "panel font host <face>", "panel font
// own", "panel fonts changed <bits>", "panel command".
// The element's own menu (right-click outside layout editing): 1 "Red", 2 "Green",
// separator, 3 "Greyed" (greyed). Editing-mode items: "Probe A", "Probe B" (descriptions
// "Probe A help", "Probe B help"). The tooltip reads "Probe\r\ntip"; a middle click
// deactivates it.
#include <cstdint>
#include <string>
#include <vector>

#include "host/guid.h"

namespace probe {

constexpr orvex::guid element_guid = orvex::make_guid("{3C0F5E21-7A4B-4D8E-9F12-6B3A8C5D7E90}");
constexpr uint32_t default_colour = 0x000000FF;  // red
constexpr uint32_t empty_colour = 0x00808080;
constexpr uint32_t right_colour = 0x00FF0000;  // blue
constexpr uint32_t green_colour = 0x0000FF00;
constexpr uint8_t flag_defer_release = 1;
constexpr orvex::guid panel_guid = orvex::make_guid("{6A1D3E85-92B4-4C7F-8E05-D3B9A2F41C68}");

// Adds an entry to the log that "Probe UI/Log" shows.
void note(const std::string& entry);
// Bytes as lower-case hex digits, as the log entries show configurations.
std::string hex(const std::vector<uint8_t>& bytes);

}  // namespace probe
