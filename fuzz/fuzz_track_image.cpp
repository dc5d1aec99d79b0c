// The binary form of a library source, as a later start reads it from the profile: any bytes
// give either a store whose every track reads back within its pools, or no store. The
// checksum in the header is set right before reading, and the source stamp taken from the
// header, so that the fuzzer reaches the structure behind them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "orvex/core/track.h"
#include "orvex/core/track_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    orvex::core::SourceStamp stamp;
    constexpr size_t header = orvex::core::TrackImage::header_bytes;
    if (bytes.size() >= header) {
        std::memcpy(&stamp.size, bytes.data() + 16, 8);
        std::memcpy(&stamp.modified, bytes.data() + 24, 8);
        uint64_t path_bytes = 0;
        std::memcpy(&path_bytes, bytes.data() + 32, 8);
        stamp.path = bytes.substr(header, size_t(std::min<uint64_t>(path_bytes, bytes.size() - header)));
        const uint64_t sum = orvex::core::TrackImage::checksum(std::string_view(bytes).substr(header));
        std::memcpy(bytes.data() + 8, &sum, 8);
    }
    orvex::core::TrackStore* store = orvex::core::TrackImage::read(bytes, stamp);
    if (!store) return 0;
    size_t total = 0;
    for (size_t i = 0; i < store->size(); ++i) {
        const orvex::core::Track* t = store->track(i);
        total += std::strlen(t->get_path());
        for (orvex::core::field_id id = 0; id < 64; ++id)
            if (const char* v = t->meta_value(id)) total += std::strlen(v);
        if (!(t->get_length() >= 0)) __builtin_trap();
    }
    store->give_up();
    return total == SIZE_MAX;
}
