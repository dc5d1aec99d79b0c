#pragma once
// Small libraries of tracks for the language tests.
#include <string>
#include <utility>
#include <vector>

#include "host/service.h"
#include "orvex/core/track.h"

namespace orvex::core::testing {

using Meta = std::vector<std::pair<std::string, std::string>>;

inline service_ptr_t<Track> make_track(std::string path, double length, uint64_t size, const Meta& meta) {
    return Track::make(path, length, size, meta);
}

// A fully tagged track.
inline service_ptr_t<Track> kind_of_blue() {
    return make_track("C:\\Music\\Miles Davis\\Kind of Blue\\01 So What.flac", 545.6, 53123456,
                      {{"artist", "Miles Davis"},
                       {"album", "Kind of Blue"},
                       {"title", "So What"},
                       {"tracknumber", "1"},
                       {"date", "1959"},
                       {"genre", "Jazz"},
                       {"Album Artist", "Miles Davis Sextet"}});
}

// A track with little information: the fallbacks apply.
inline service_ptr_t<Track> sparse_track() {
    return make_track("/music/misc/untitled.take.wav", 59.5, 1000, {{"artist", "Nobody"}, {"tracknumber", "3/12"}});
}

// A track with nothing but a path without folders.
inline service_ptr_t<Track> bare_track() { return make_track("noslash", 0, 0, {}); }

}  // namespace orvex::core::testing
