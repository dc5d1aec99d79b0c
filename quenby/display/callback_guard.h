#pragma once
// Win32 callbacks are the boundary no exception may cross: an error raised under a window
// procedure or a timer is reported to the host's error output here and goes no further.
#include <cstdio>
#include <exception>

namespace quenby {

template <class F>
bool guarded(const char* where, F&& call) noexcept {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quenby: %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "Quenby: %s: unknown error\n", where);
    }
    std::fflush(stderr);
    return false;
}

}  // namespace quenby
