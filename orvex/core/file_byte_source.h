#pragma once
// A file's bytes by offset, read through a handle kept open for the object's life. Offsets
// are 64-bit on every build, so files over 4 GB read whole.
#include <cstdint>
#include <fstream>
#include <string>

#include "orvex/core/wav_reader.h"

namespace orvex::core {

class FileByteSource final : public ByteSource {
public:
    // Throws exception_io when the file cannot be opened.
    explicit FileByteSource(const std::string& path);
    uint64_t size() const override { return size_; }
    // Throws exception_io on a read error.
    size_t read_at(uint64_t offset, void* buffer, size_t count) override;

private:
    std::ifstream stream_;
    uint64_t size_ = 0;
};

}  // namespace orvex::core
