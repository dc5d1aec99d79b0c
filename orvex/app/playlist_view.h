#pragma once
// The host's playlist view, a UI element of its own layout: tabs of the playlists (switch;
// create, rename and close from the tab menu), the active playlist in an owner-data list
// view whose columns are title-format scripts, transport buttons, a seek bar and the
// playback order. Its configuration holds the columns:
//   u32 count, then per column: u32 width, u32 name length, name, u32 script length, script
// (UTF-8), each width in pixels at 96 dpi (shown scaled to the view's dpi). Empty or
// unreadable configuration gives the default columns.
#include "host/guid.h"

namespace orvex::core {
class Host;
}

namespace orvex::app {

constexpr guid playlist_view_guid = make_guid("{5B8E0F4A-2C71-4D93-8E26-A1F4C7D30B59}");

// Registers the element service with the host (GUI runs only).
void register_playlist_view(core::Host& host);

}  // namespace orvex::app
