#include "host/logical_order.h"

#include <algorithm>


namespace orvex {

void LogicalOrder::learn(std::u16string_view text) {
    for (char16_t c : text) seen_[c >> 6] |= uint64_t(1) << (c & 63);
}

void LogicalOrder::learn(const LogicalOrder& other) {
    for (size_t i = 0; i < seen_.size(); ++i) seen_[i] |= other.seen_[i];
}

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

bool LogicalOrder::characterwise(Compare compare) {
    // Pairs that a comparison by the first differing character orders one way and a linguistic
    // one the other: a hyphen and an apostrophe passed over, an accent weighed after the letters.
    static const char16_t* const probes[][2] = {{u"co-op", u"coo"}, {u"a'c", u"ab"}, {u"\u00e9a", u"eb"}};
    for (const auto& probe : probes) {
        const char16_t *a = probe[0], *b = probe[1];
        size_t i = 0;
        while (a[i] && a[i] == b[i]) ++i;
        const char16_t x[] = {a[i], 0}, y[] = {b[i], 0};
        if (sign(compare(x, y)) != sign(compare(a, b))) return false;
    }
    return true;
}

void LogicalOrder::rank() {
    by_platform_ = !characterwise(platform_);
    if (by_platform_) return;
    std::vector<char16_t> units;
    for (uint32_t c = 1; c < 0x10000; ++c)
        if ((seen_[c >> 6] >> (c & 63) & 1) && !is_digit(char16_t(c))) units.push_back(char16_t(c));
    const auto compare_units = [this](char16_t a, char16_t b) {
        const char16_t x[] = {a, 0}, y[] = {b, 0};
        return platform_(x, y);
    };
    // A merge sort stays within its range even should the platform's answers disagree.
    std::stable_sort(units.begin(), units.end(), [&](char16_t a, char16_t b) { return compare_units(a, b) < 0; });
    ranks_.assign(0x10000, 0);
    uint16_t rank = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        if (i > 0 && compare_units(units[i - 1], units[i]) != 0) ++rank;
        ranks_[units[i]] = rank;
    }
}

int LogicalOrder::compare(std::u16string_view a, std::u16string_view b) const {
    if (by_platform_) return platform_(a.data(), b.data());
    const char16_t *p = a.data(), *p_end = p + a.size();
    const char16_t *q = b.data(), *q_end = q + b.size();
    while (p < p_end && q < q_end) {
        const char16_t x = *p, y = *q;
        if (x == y && !is_digit(x)) {
            ++p;
            ++q;
            continue;
        }
        const bool dx = is_digit(x), dy = is_digit(y);
        if (dx && dy) {
            // By value: the longer run without leading zeros is larger, equal lengths by digits.
            while (p < p_end && *p == u'0') ++p;
            while (q < q_end && *q == u'0') ++q;
            const char16_t *m = p, *n = q;
            while (p < p_end && is_digit(*p)) ++p;
            while (q < q_end && is_digit(*q)) ++q;
            if (p - m != q - n) return p - m < q - n ? -1 : 1;
            for (; m < p; ++m, ++n)
                if (*m != *n) return *m < *n ? -1 : 1;
            continue;
        }
        if (dx != dy) return dx ? -1 : 1;  // digits before every other character
        if (ranks_[x] != ranks_[y]) return ranks_[x] < ranks_[y] ? -1 : 1;
        ++p;
        ++q;
    }
    if (p < p_end) return 1;
    if (q < q_end) return -1;
    return 0;
}

}  // namespace orvex
