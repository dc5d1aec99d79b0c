#pragma once
// The order of compare_logical (host/platform.h) for many comparisons among a known set of
// texts, without a platform call per comparison. Digit runs compare as numbers here; every
// other character takes its rank among the characters of the texts, which the platform's own
// comparison gives once per pair of distinct characters. That gives the platform's order only
// where the platform compares character by character (Wine, our portable body); where it
// compares whole texts linguistically (Windows weighs accents after the letters and passes
// over hyphens and apostrophes), rank() finds so and compare() asks the platform for every
// comparison instead. Each text compared ends at a zero unit just past its view and holds none
// inside. Digit runs of ten or more digits compare by their whole value.
//
//   LogicalOrder order;
//   for (const auto& key : keys) order.learn(key);
//   order.rank();
//   order.compare(keys[0], keys[1]);    // the sign of compare_logical on the two
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/platform.h"

namespace orvex {

class LogicalOrder {
public:
    using Compare = int (*)(const char16_t*, const char16_t*);

    explicit LogicalOrder(Compare platform = compare_logical) : platform_(platform) {}

    // Notes the characters of `text`; every text compared later must have been learned.
    void learn(std::u16string_view text);
    // Takes in the characters another order has learned.
    void learn(const LogicalOrder& other);
    // Ranks the characters learned; call once, after learning and before comparing.
    void rank();

    // Negative, 0 or positive, as compare_logical on the two texts.
    int compare(std::u16string_view a, std::u16string_view b) const;

    static bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

    // Whether `compare` orders texts by their first differing character alone.
    static bool characterwise(Compare compare);

private:
    Compare platform_;
    bool by_platform_ = false;           // the platform compares whole texts: ask it every time
    std::array<uint64_t, 1024> seen_{};  // one bit per UTF-16 unit
    std::vector<uint16_t> ranks_;        // by unit, once ranked
};

}  // namespace orvex
