/*
 * Reads the processor's time-stamp counter and keeps its low 32 bits.
 */
#include "host/random.h"

#include <x86intrin.h>

namespace orvex {

uint32_t timestamp_counter_low() { return uint32_t(__rdtsc()); }

}  // namespace orvex
