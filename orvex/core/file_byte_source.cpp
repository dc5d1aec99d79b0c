/*
 * Opens a file in binary mode, measures its size once by seeking to the end, and serves reads at
 * any offset by seeking before each read.
 */
#include "orvex/core/file_byte_source.h"

#include "host/exceptions.h"
#include "orvex/core/fs_path.h"

namespace orvex::core {

FileByteSource::FileByteSource(const std::string& path) : stream_(to_long_fs_path(path), std::ios::binary) {
    if (!stream_) throw exception_io("cannot open the file");
    stream_.seekg(0, std::ios::end);
    size_ = uint64_t(std::streamoff(stream_.tellg()));
}

size_t FileByteSource::read_at(uint64_t offset, void* buffer, size_t count) {
    // Reads starting at or past the end answer 0.
    if (offset >= size_) return 0;
    // A short earlier read sets eof and fail, which would make this seek fail.
    stream_.clear();
    stream_.seekg(std::streamoff(offset));
    stream_.read(static_cast<char*>(buffer), std::streamsize(count));
    // Near the end of the file, fewer than count bytes can be returned.
    size_t got = size_t(stream_.gcount());
    if (stream_.bad()) throw exception_io("read error");
    return got;
}

}  // namespace orvex::core
