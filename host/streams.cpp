/*
 * Default stream_reader helpers built on the virtual read, plus memory, length-limited and
 * vector-backed streams. The helpers treat a short read as the end of the data: skip and read_all
 * stop at the first short chunk, and read_exact turns one into exception_io_data.
 * stream_reader_limited forwards to its base reader and counts its budget down by the bytes
 * actually delivered.
 */
#include "host/streams.h"

#include <algorithm>
#include <cstring>

namespace orvex {

abort_callback& abort_never() {
    // Built on first call, then shared by every caller.
    static abort_callback_dummy instance;
    return instance;
}

uint64_t stream_reader::skip(uint64_t count, abort_callback& abort) {
    uint8_t scratch[4096];
    uint64_t done = 0;
    while (done < count) {
        // Reads in chunks of up to 4096 bytes; a count of 10000 reads 4096, 4096, then 1808.
        size_t want = size_t(std::min<uint64_t>(sizeof scratch, count - done));
        size_t got = read(scratch, want, abort);
        done += got;
        if (got < want) break;
    }
    return done;
}

void stream_reader::read_exact(void* buffer, size_t size, abort_callback& abort) {
    if (read(buffer, size, abort) != size) throw exception_io_data();
}

std::string stream_reader::read_string(abort_callback& abort) {
    uint32_t len = read_lendian<uint32_t>(abort);
    std::string out;
    // Grow in bounded steps: a corrupt count fails at the end of the data instead of
    // reserving gigabytes first.
    constexpr size_t step = 1 << 16;
    size_t done = 0;
    while (done < len) {
        size_t chunk = std::min<size_t>(step, len - done);
        out.resize(done + chunk);
        // A count past the data's end throws here, after growing at most 64 KiB beyond the bytes
        // already read.
        read_exact(out.data() + done, chunk, abort);
        done += chunk;
    }
    return out;
}

std::vector<uint8_t> stream_reader::read_all(abort_callback& abort) {
    std::vector<uint8_t> out;
    uint8_t chunk[4096];
    for (;;) {
        size_t got = read(chunk, sizeof chunk, abort);
        out.insert(out.end(), chunk, chunk + got);
        // An exactly full last chunk costs one more read, which answers 0.
        if (got < sizeof chunk) return out;
    }
}

size_t stream_reader_memory::read(void* buffer, size_t size, abort_callback&) {
    // pos_ never exceeds size_, so the subtraction cannot wrap.
    size_t n = std::min(size, size_ - pos_);
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return n;
}

uint64_t stream_reader_memory::skip(uint64_t count, abort_callback&) {
    size_t n = size_t(std::min<uint64_t>(count, size_ - pos_));
    pos_ += n;
    return n;
}

size_t stream_reader_limited::read(void* buffer, size_t size, abort_callback& abort) {
    size_t want = size_t(std::min<uint64_t>(size, left_));
    // A spent budget answers 0 without calling the base reader.
    size_t got = want ? base_.read(buffer, want, abort) : 0;
    left_ -= got;
    return got;
}

uint64_t stream_reader_limited::skip(uint64_t count, abort_callback& abort) {
    uint64_t want = std::min(count, left_);
    uint64_t got = want ? base_.skip(want, abort) : 0;
    left_ -= got;
    return got;
}

void stream_writer_buffer::write(const void* buffer, size_t size, abort_callback&) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    out_.insert(out_.end(), p, p + size);
}

}  // namespace orvex
