#pragma once
// Owns one Win32 file handle.
#include <windows.h>

#include <utility>

namespace orvex::app {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(FileHandle&& o) noexcept : handle_(std::exchange(o.handle_, INVALID_HANDLE_VALUE)) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&&) = delete;
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Closes now; false when the system reports an error (e.g. a failed flush).
    bool close() {
        HANDLE h = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return h == INVALID_HANDLE_VALUE || CloseHandle(h);
    }

private:
    HANDLE handle_;
};

}  // namespace orvex::app
