// The binary form of a library source, as a later start reads it from the profile: any bytes
// give either a store whose every track reads back within its pools, or no store. The
// checksum in the header is set right before reading, and the source stamp taken from the
// header, so that the fuzzer reaches the structure behind them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "orvex/core/track.h"
#include "orvex/core/track_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The store reads the bytes in place, as it reads a mapped form: they live as long as it.
    auto owned = std::make_shared<std::string>(reinterpret_cast<const char*>(data), size);
    std::string& bytes = *owned;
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
    std::string_view unused;
    orvex::core::TrackStore* store = orvex::core::TrackImage::read(bytes, stamp, owned, &unused);
    owned.reset();
    if (!store) return 0;
    // The part the store copied out lies in the bytes it was given, after what it still reads.
    if (unused.data() < bytes.data() || unused.data() + unused.size() != bytes.data() + bytes.size()) __builtin_trap();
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
