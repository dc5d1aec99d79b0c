#pragma once
// Counts live host objects, so tests can prove that every reference a component took was
// released. Add a LiveObject member to every object the host hands out.
#include <atomic>

namespace orvex::core {

class LiveObject {
public:
    LiveObject() noexcept { counter().fetch_add(1, std::memory_order_relaxed); }
    LiveObject(const LiveObject&) noexcept : LiveObject() {}
    LiveObject& operator=(const LiveObject&) noexcept { return *this; }
    ~LiveObject() { counter().fetch_sub(1, std::memory_order_relaxed); }
    // Objects with a LiveObject member, plus the library tracks someone holds a reference to
    // (those are counted by TrackStore, which keeps no member per track).
    static long count() noexcept;

private:
    static std::atomic<long>& counter() noexcept {
        static std::atomic<long> value{0};
        return value;
    }
};

}  // namespace orvex::core
