/*
 * An open-addressing table with linear probing. Each slot stores its path's hash, so a probe
 * compares paths only when the hashes are equal.
 */
#include "orvex/core/path_index.h"

#include "orvex/core/path_key.h"
#include "orvex/core/track.h"

namespace orvex::core {

size_t PathIndex::slot_of(uint32_t hash, std::string_view path) const {
    const size_t mask = slots_.size() - 1;
    size_t i = size_t(hash) & mask;
    // Stops at an empty slot or a match. The three-quarters limit guarantees that an empty slot
    // exists, so probing always ends.
    for (; slots_[i].track; i = (i + 1) & mask)
        if (slots_[i].hash == hash && same_path(slots_[i].track->get_path(), path)) break;
    return i;
}

Track* PathIndex::find(std::string_view path) const {
    if (slots_.empty()) return nullptr;
    return slots_[slot_of(path_hash(path), path)].track;
}

Track* PathIndex::insert(Track* track) {
    // Grows before the insert that would pass three quarters full: with 1024 slots, the 769th
    // track doubles the table.
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    const char* path = track->get_path();
    const uint32_t hash = path_hash(path);
    Slot& slot = slots_[slot_of(hash, path)];
    if (slot.track) return slot.track;
    slot = {hash, track};
    ++count_;
    return nullptr;
}

void PathIndex::grow() {
    std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2, Slot{0, nullptr});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (!s.track) continue;
        size_t i = size_t(s.hash) & mask;
        while (slots_[i].track) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void PathIndex::clear() {
    std::vector<Slot>().swap(slots_);
    count_ = 0;
}

}  // namespace orvex::core
