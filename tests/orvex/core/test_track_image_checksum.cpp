// The kept catalogue form's checksum reads every byte it covers.
#include <gtest/gtest.h>

#include <string>

#include "orvex/core/track_image.h"

namespace orvex::core {
namespace {

TEST(TrackImageChecksum, AChangeOfAnyByteChangesTheChecksum) {
    // Sizes around the 32-byte blocks, so that every length of the part after the last
    // whole block (0 to 31 bytes) is covered.
    for (size_t size = 0; size <= 100; ++size) {
        std::string body(size, '\0');
        for (size_t i = 0; i < size; ++i) body[i] = char(i * 37 + size);
        const uint64_t sum = TrackImage::checksum(body);
        for (size_t at = 0; at < size; ++at) {
            std::string changed = body;
            changed[at] = char(changed[at] ^ 0x01);
            EXPECT_NE(TrackImage::checksum(changed), sum) << "size " << size << ", byte " << at;
        }
    }
}

TEST(TrackImageChecksum, LengthCounts) {
    // Trailing zero bytes are bytes too.
    EXPECT_NE(TrackImage::checksum(std::string(40, '\0')), TrackImage::checksum(std::string(41, '\0')));
    EXPECT_NE(TrackImage::checksum(std::string(0, '\0')), TrackImage::checksum(std::string(1, '\0')));
}

}  // namespace
}  // namespace orvex::core
