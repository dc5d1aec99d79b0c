#pragma once
// Read-only bit masks passed to the playlist manager (which items, which are selected).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvex {

class bit_array {
public:
    virtual bool get(size_t n) const = 0;

protected:
    ~bit_array() = default;
};

class bit_array_val final : public bit_array {
public:
    explicit bit_array_val(bool v) : v_(v) {}
    bool get(size_t) const override { return v_; }

private:
    bool v_;
};

class bit_array_true final : public bit_array {
public:
    bool get(size_t) const override { return true; }
};

class bit_array_false final : public bit_array {
public:
    bool get(size_t) const override { return false; }
};

// A mask of n bits, all clear to start.
class bit_array_bittable final : public bit_array {
public:
    explicit bit_array_bittable(size_t n) : words_((n + 63) / 64), size_(n) {}
    bool get(size_t n) const override { return n < size_ && (words_[n / 64] >> (n % 64) & 1); }
    void set(size_t n, bool v = true) {
        if (n >= size_) return;
        uint64_t m = uint64_t(1) << (n % 64);
        words_[n / 64] = v ? (words_[n / 64] | m) : (words_[n / 64] & ~m);
    }
    size_t size() const { return size_; }

private:
    std::vector<uint64_t> words_;
    size_t size_;
};

}  // namespace orvex
