#pragma once
// The random-number service: every creation gives a new, independent generator.
//
// Test seam: script({3, 0, 1}) makes the next draws of every generator (in the order the
// draws happen, across instances) answer these values, then real draws resume. A scripted
// value v answers random(n) as v when v < n, else as v % n, so the answer always lies in the
// range. random(0) answers 0 and consumes no scripted value. draws() counts every call of
// random, scripted or not.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "host/random.h"

namespace orvex::core {

class RandomSource {
public:
    RandomSource();

    service_ptr_t<random_number_generator> create();

    void script(const std::vector<uint32_t>& values);
    size_t scripted_left() const;
    uint64_t draws() const;

    // State shared by the source and its generators (the script outlives neither).
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// Uniform in 0 .. n-1 from 32-bit words of `engine`, without modulo bias (multiply-and-shift
// with rejection of the few low products that would favour some values).
template <class Engine>
uint32_t uniform_below(Engine& engine, uint32_t n) {
    if (n == 0) return 0;
    uint64_t m = uint64_t(uint32_t(engine())) * n;
    uint32_t low = uint32_t(m);
    if (low < n) {
        uint32_t threshold = uint32_t(-n) % n;
        while (low < threshold) {
            m = uint64_t(uint32_t(engine())) * n;
            low = uint32_t(m);
        }
    }
    return uint32_t(m >> 32);
}

}  // namespace orvex::core
