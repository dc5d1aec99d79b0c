#pragma once
// The five persisted settings of kestrova. They live for the whole process; the host's
// configuration store reads and writes them by GUID. The integers are stored signed and
// used as unsigned 32-bit values.
#include "host/cfg_var.h"
#include "kestrova/model/pool.h"

namespace kestrova {

constexpr orvex::guid guid_pools = orvex::make_guid("{222B5633-3261-4CC3-ACE9-7F897AC39820}");
constexpr orvex::guid guid_autoadd_max_items = orvex::make_guid("{87E4E7EF-1961-4573-9F6E-2E35A6BD6F47}");
constexpr orvex::guid guid_autoadd_max_minutes = orvex::make_guid("{89143699-62B0-4BA5-BB83-EC3310995E41}");
constexpr orvex::guid guid_autoadd_max_remaining = orvex::make_guid("{749A941C-F229-4798-802D-6BF1C1785AA8}");
constexpr orvex::guid guid_playlist_patterns = orvex::make_guid("{157938B5-599D-4AB3-82F7-805325EA680E}");

// The pool list, in ascending order of name (kept so by the preferences page).
extern orvex::cfg_objList<Pool> pools;
// Fill rule: add while the playlist has this many items or fewer; 0 = off.
extern orvex::cfg_int_t<int> autoadd_max_items;
// Fill rule: add while the playlist lasts this many minutes or fewer; 0 = off.
extern orvex::cfg_int_t<int> autoadd_max_minutes;
// End rule: add while this many items or fewer follow the playing one; 0 = off.
extern orvex::cfg_int_t<int> autoadd_max_remaining;
// Playlist-name patterns separated by ";"; empty switches autoadd off.
extern orvex::cfg_string playlist_patterns;

}  // namespace kestrova
