#pragma once
#include <cstdint>

#include "host/service.h"

namespace orvex {

// Each creation gives a new, independent generator.
class random_number_generator : public service_base {
    ORVEX_SERVICE_CLASS(random_number_generator, "{C303A0F1-8E88-4539-87E5-9E455B7D548C}")
public:
    virtual void seed(uint32_t value) = 0;
    // Uniform in 0 .. n-1; 0 when n is 0.
    virtual uint32_t random(uint32_t n) = 0;
};

// Low 32 bits of the processor's time-stamp counter, the seed the components use.
uint32_t timestamp_counter_low();

}  // namespace orvex
