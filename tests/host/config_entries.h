#pragma once
// The entries of a configuration stream (GUID, byte count, bytes) that belong to given
// settings. A test program may hold other modules' settings as well, whose entries are no
// business of the test that looks at its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "host/guid.h"

namespace orvex::test {

struct ConfigEntry {
    guid id;
    std::vector<uint8_t> bytes;

    friend bool operator==(const ConfigEntry&, const ConfigEntry&) = default;
};

inline void PrintTo(const ConfigEntry& e, std::ostream* os) {
    *os << guid_to_string(e.id) << ' ' << ::testing::PrintToString(e.bytes);
}

// The entries of `stream` whose GUID is one of `ids`, in the order of the stream. Every entry
// of the stream must be whole; a cut one is a test failure.
inline std::vector<ConfigEntry> config_entries(const std::vector<uint8_t>& stream, const std::vector<guid>& ids) {
    std::vector<ConfigEntry> out;
    size_t at = 0;
    while (at < stream.size()) {
        if (stream.size() - at < 20) {
            ADD_FAILURE() << "entry header cut short at byte " << at;
            break;
        }
        const guid id = guid_from_bytes(stream.data() + at);
        uint32_t count = 0;
        for (int i = 0; i < 4; ++i) count |= uint32_t(stream[at + 16 + size_t(i)]) << (8 * i);
        at += 20;
        if (stream.size() - at < count) {
            ADD_FAILURE() << "entry of " << guid_to_string(id) << " cut short at byte " << at;
            break;
        }
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            out.push_back({id, std::vector<uint8_t>(stream.begin() + long(at), stream.begin() + long(at + count))});
        at += count;
    }
    return out;
}

}  // namespace orvex::test
