#pragma once
// The test program's operator new and delete, which can be told to hand a freed block out
// again: armed for a size, the first block of that size is kept when it is freed and is the
// answer to the next request of that size, as an allocator that recycles freed blocks does.
// Unarmed, they are malloc and free.
#include <cstddef>

namespace orvex::test {

void recycle_next_block_of(std::size_t size);
// Whether the block kept was handed out again since recycling was armed.
bool recycled();
void stop_recycling();

}  // namespace orvex::test
