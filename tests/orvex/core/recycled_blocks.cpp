/*
 * Replaces the program's global operator new and delete with malloc and free, except for one armed
 * size. The first block of that size is remembered in kept; deleting it only marks it free, and
 * the next request of that size is answered with the same address and sets handed_out_again. All
 * of this shared state is read and written under the one mutex, and recycle_next_block_of and
 * stop_recycling reset it.
 */
#include "tests/orvex/core/recycled_blocks.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

std::mutex lock;
std::size_t armed_size = 0;
void* kept = nullptr;
bool kept_free = false;
bool handed_out_again = false;

void* allocate(std::size_t size) {
    {
        std::lock_guard<std::mutex> hold(lock);
        // An armed_size of 0 means disarmed, so a zero-byte request never reaches the kept block.
        if (armed_size != 0 && size == armed_size) {
            if (kept && kept_free) {
                kept_free = false;
                handed_out_again = true;
                return kept;
            }
            // Only one block is kept per arming: while it is in use, further requests of the armed
            // size fall through to malloc.
            if (!kept) {
                void* block = std::malloc(size);
                if (!block) throw std::bad_alloc();
                kept = block;
                return block;
            }
        }
    }
    // malloc(0) may return null, so at least one byte is asked for and null keeps meaning failure.
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void release(void* block) noexcept {
    if (!block) return;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (block == kept) {
            kept_free = true;
            return;
        }
    }
    std::free(block);
}

}  // namespace

namespace orvex::test {

void recycle_next_block_of(std::size_t size) {
    std::lock_guard<std::mutex> hold(lock);
    // A kept block still in use is only forgotten here; when its owner deletes it, release no
    // longer matches it and frees it.
    if (kept && kept_free) std::free(kept);
    armed_size = size;
    kept = nullptr;
    kept_free = false;
    handed_out_again = false;
}

bool recycled() {
    std::lock_guard<std::mutex> hold(lock);
    return handed_out_again;
}

void stop_recycling() {
    std::lock_guard<std::mutex> hold(lock);
    // A kept block still in use is freed by its owner's delete, like any other.
    if (kept && kept_free) std::free(kept);
    armed_size = 0;
    kept = nullptr;
    kept_free = false;
}

}  // namespace orvex::test

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms turn the bad_alloc that allocate throws into a null result.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
