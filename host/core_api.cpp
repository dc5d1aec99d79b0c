/*
 * Keeps the module's core interface in one global, which stays null until set_core is called.
 */
#include "host/core_api.h"

namespace orvex {

namespace {
core_api* g_core = nullptr;
}

core_api* get_core() { return g_core; }
void set_core(core_api* core) { g_core = core; }

}  // namespace orvex
