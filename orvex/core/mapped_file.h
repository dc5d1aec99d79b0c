#pragma once
// A whole file mapped read-only into memory, unmapped with the object. Used for the kept
// binary forms of library sources, which a store reads in place instead of copying.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::core {

class MappedFile {
public:
    // Maps `path` (UTF-8); bytes() is empty when the file cannot be opened or mapped, or is empty.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    // The pages wholly inside `part` of bytes() are no longer needed: their memory goes back
    // to the system (a hint; nothing changes where the system cannot do it).
    void release(std::string_view part) const;

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace orvex::core
