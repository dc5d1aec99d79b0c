/*
 * Makes independent random generators, each a 32-bit Mersenne Twister seeded by one draw from a
 * 64-bit seed engine that is itself seeded once per source from the clock mixed with
 * std::random_device. The source and every generator share one Shared block holding the mutex, the
 * scripted queue, the draw counter and the seed engine, and the shared_ptr keeps it alive for
 * generators that outlive the source. Each random call takes a waiting scripted value under the
 * lock, else draws from its own engine through uniform_below.
 */
#include "orvex/core/random_source.h"

#include <chrono>

#include "orvex/core/live_object.h"

namespace orvex::core {

struct RandomSource::Shared {
    mutable std::mutex mutex;
    std::deque<uint32_t> scripted;
    uint64_t draws = 0;
    std::mt19937_64 seeds;

    // Answers true with the scripted answer when a scripted value is waiting.
    bool take_scripted(uint32_t n, uint32_t& out) {
        std::lock_guard lock(mutex);
        ++draws;
        // A draw is counted even for n == 0, which leaves the queue untouched and falls through to
        // uniform_below's 0; v = 7 with n = 3 answers 1.
        if (n == 0 || scripted.empty()) return false;
        uint32_t v = scripted.front();
        scripted.pop_front();
        out = v < n ? v : v % n;
        return true;
    }
};

namespace {

uint64_t fresh_entropy() {
    uint64_t value = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        // The shift binds before the or: the first word fills the high half, the second the low
        // half.
        value ^= uint64_t(device()) << 32 | device();
    } catch (const std::exception&) {
        // No entropy device: the clock alone seeds the generators.
    }
    return value;
}

class RandomGenerator : public random_number_generator {
public:
    RandomGenerator(std::shared_ptr<RandomSource::Shared> shared, uint64_t seed)
        : shared_(std::move(shared)), engine_(uint32_t(seed ^ seed >> 32)) {}

    void seed(uint32_t value) override { engine_.seed(value); }

    uint32_t random(uint32_t n) override {
        uint32_t scripted = 0;
        if (shared_->take_scripted(n, scripted)) return scripted;
        return uniform_below(engine_, n);
    }

private:
    std::shared_ptr<RandomSource::Shared> shared_;
    std::mt19937 engine_;
    LiveObject live_;
};

}  // namespace

RandomSource::RandomSource() : shared_(std::make_shared<Shared>()) { shared_->seeds.seed(fresh_entropy()); }

service_ptr_t<random_number_generator> RandomSource::create() {
    uint64_t seed;
    {
        // The seed engine is shared by every create call, so its draw must be serialised.
        std::lock_guard lock(shared_->mutex);
        seed = shared_->seeds();
    }
    return make_service<RandomGenerator>(shared_, seed);
}

void RandomSource::script(const std::vector<uint32_t>& values) {
    std::lock_guard lock(shared_->mutex);
    shared_->scripted.assign(values.begin(), values.end());
}

size_t RandomSource::scripted_left() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->scripted.size();
}

uint64_t RandomSource::draws() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->draws;
}

}  // namespace orvex::core
