#pragma once
// The order of compare_logical (host/platform.h) for many comparisons among a known set of
// texts, without a platform call per comparison. Digit runs compare as numbers here; every
// other character takes its rank among the characters of the texts, which the platform's own
// comparison gives once per pair of distinct characters (the system's logical comparison
// goes character by character, so the order it gives the texts is the same). The texts hold
// no zero unit (where a zero-terminated text ends). Digit runs of ten or more digits compare
// by their whole value.
//
//   LogicalOrder order;
//   for (const auto& key : keys) order.learn(key);
//   order.rank();
//   order.compare(keys[0], keys[1]);    // the sign of compare_logical on the two
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvex {

class LogicalOrder {
public:
    // Notes the characters of `text`; every text compared later must have been learned.
    void learn(std::u16string_view text);
    // Takes in the characters another order has learned.
    void learn(const LogicalOrder& other);
    // Ranks the characters learned; call once, after learning and before comparing.
    void rank();

    // Negative, 0 or positive, as compare_logical on the two texts.
    int compare(std::u16string_view a, std::u16string_view b) const;

    static bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

private:
    std::array<uint64_t, 1024> seen_{};  // one bit per UTF-16 unit
    std::vector<uint16_t> ranks_;        // by unit, once ranked
};

}  // namespace orvex
