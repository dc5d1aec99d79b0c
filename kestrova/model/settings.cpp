#include "kestrova/model/settings.h"

namespace kestrova {

// Process-wide storage objects, each bound to its GUID, with zero limits and an empty pattern list
// as defaults.
orvex::cfg_objList<Pool> pools(guid_pools);
orvex::cfg_int_t<int> autoadd_max_items(guid_autoadd_max_items, 0);
orvex::cfg_int_t<int> autoadd_max_minutes(guid_autoadd_max_minutes, 0);
orvex::cfg_int_t<int> autoadd_max_remaining(guid_autoadd_max_remaining, 0);
orvex::cfg_string playlist_patterns(guid_playlist_patterns, "");

}  // namespace kestrova
