#pragma once
// The library's tracks by path (orvex/core/path_key.h): the hash of each track's path and the
// track, probed in one block of a power-of-two size kept at most three quarters full.
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvex::core {

class Track;

class PathIndex {
public:
    bool empty() const { return count_ == 0; }
    Track* find(std::string_view path) const;
    // Adds `track` under its path, or answers the track already there for that path.
    Track* insert(Track* track);
    void clear();

private:
    struct Slot {
        uint32_t hash;
        Track* track;
    };
    size_t slot_of(uint32_t hash, std::string_view path) const;
    void grow();

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

}  // namespace orvex::core
