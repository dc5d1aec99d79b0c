#pragma once
// Hands one reference to a main-thread task that drops it when the host runs the task, so
// the object outlives the call in which its host let go of it.
#include "host/core_api.h"
#include "host/main_thread.h"

namespace quenby {

// Takes over `reference` (already counted). False when no task could be queued; the
// reference is then still the caller's.
bool release_later(orvex::service_base* reference);

}  // namespace quenby
