#pragma once
// The probe's user-interface parts, for the GUI host's tests:
//   - a UI element "Probe element" (group "Playback Visualization", user-addable, bumpable)
//     whose instances paint the left half of their client area in the colour of their
//     configuration and the right half in right_colour, and log what the host does to them;
//   - a "Probe UI" popup in the Help menu whose "Log" command shows the log as a message box
//     captioned "Probe UI" (entries joined by "; ") and clears it, and whose "Dialog" command
//     opens the modal "Probe dialog" (controls below).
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

#include <windows.h>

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

// "Probe dialog", modal, owned by `owner`. Each thing it hears of shows at once as a message
// box with the dialog's caption: "click <id>", "text <id> [<text>]", "select <id> <index>",
// "spin <position>", "colour RRGGBB|cancelled" (its colour picker starts at FF8040 and keeps
// what was chosen), "font <face> <height> weight <weight>|cancelled" (the font picker starts
// at Tahoma -11), "quiet loop over". OK and Cancel close it.
enum DialogControl : int {
    dialog_enabled = 100,        // a button
    dialog_disabled = 101,       // a disabled button
    dialog_hidden = 102,         // a hidden button
    dialog_edit = 103,
    dialog_read_only = 104,      // a read-only edit showing "fixed"
    dialog_disabled_edit = 105,
    dialog_disabled_combo = 106, // a disabled drop-down list: "one", "two"
    dialog_disabled_spin = 107,  // a disabled up-down control, 0..10
    dialog_nested = 108,         // opens "Probe nested", a second dialog like this one
    dialog_colour = 109,         // the colour picker
    dialog_font = 110,           // the font picker
    dialog_quiet_loop = 111,     // runs the thread's messages for quiet_loop_ms, showing nothing
};
constexpr unsigned quiet_loop_ms = 6000;
void open_dialog(HWND owner);

}  // namespace probe
