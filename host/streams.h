#pragma once
// Byte streams of the host interface. `read` answers the bytes delivered (fewer only at the
// end of the data); `read_exact` and the typed helpers raise exception_io_data instead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "host/exceptions.h"

namespace orvex {

// Lets a long operation be cancelled. The one the components pass never signals.
class abort_callback {
public:
    virtual bool is_aborting() const = 0;

protected:
    ~abort_callback() = default;
};

class abort_callback_dummy final : public abort_callback {
public:
    bool is_aborting() const override { return false; }
};

// The shared never-signalling abort object.
abort_callback& abort_never();

class stream_reader {
public:
    virtual size_t read(void* buffer, size_t size, abort_callback& abort) = 0;
    // Moves forward up to `count` bytes; answers how many were passed over.
    virtual uint64_t skip(uint64_t count, abort_callback& abort);

    void read_exact(void* buffer, size_t size, abort_callback& abort);
    template <class T>
    T read_lendian(abort_callback& abort) {
        uint8_t b[sizeof(T)];
        read_exact(b, sizeof b, abort);
        using U = std::make_unsigned_t<T>;
        U v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v = U(v | U(U(b[i]) << (8 * i)));
        return T(v);
    }
    // A 32-bit byte count, then that many bytes of UTF-8. Fails cleanly (exception_io_data)
    // when the count exceeds what the stream can still deliver, without allocating it first.
    std::string read_string(abort_callback& abort);
    // Everything left in the stream.
    std::vector<uint8_t> read_all(abort_callback& abort);

protected:
    ~stream_reader() = default;
};

class stream_writer {
public:
    virtual void write(const void* buffer, size_t size, abort_callback& abort) = 0;

    template <class T>
    void write_lendian(T value, abort_callback& abort) {
        using U = std::make_unsigned_t<T>;
        U v = U(value);
        uint8_t b[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) b[i] = uint8_t(v >> (8 * i));
        write(b, sizeof b, abort);
    }
    void write_string(const char* text, size_t len, abort_callback& abort) {
        write_lendian<uint32_t>(uint32_t(len), abort);
        write(text, len, abort);
    }

protected:
    ~stream_writer() = default;
};

// Reads a fixed byte range the caller keeps alive.
class stream_reader_memory final : public stream_reader {
public:
    stream_reader_memory(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    size_t read(void* buffer, size_t size, abort_callback& abort) override;
    uint64_t skip(uint64_t count, abort_callback& abort) override;
    size_t remaining() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A view of another reader limited to `limit` bytes; `drain` passes over what is left.
class stream_reader_limited final : public stream_reader {
public:
    stream_reader_limited(stream_reader& base, uint64_t limit) : base_(base), left_(limit) {}
    size_t read(void* buffer, size_t size, abort_callback& abort) override;
    uint64_t skip(uint64_t count, abort_callback& abort) override;
    uint64_t remaining() const { return left_; }
    void drain(abort_callback& abort) { skip(left_, abort); }

private:
    stream_reader& base_;
    uint64_t left_;
};

// Appends to a byte vector the caller owns.
class stream_writer_buffer final : public stream_writer {
public:
    explicit stream_writer_buffer(std::vector<uint8_t>& out) : out_(out) {}
    void write(const void* buffer, size_t size, abort_callback& abort) override;

private:
    std::vector<uint8_t>& out_;
};

}  // namespace orvex
