#include "orvex/core/mapped_file.h"

#include <cstdint>

#include "orvex/core/fs_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvex::core {

#ifdef _WIN32

MappedFile::MappedFile(const std::string& path) {
    // Others may still read, rename or replace the file; the view keeps what was mapped.
    HANDLE file = CreateFileW(to_fs_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && uint64_t(size.QuadPart) <= SIZE_MAX) {
        if (HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
            data_ = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
            if (data_) size_ = size_t(size.QuadPart);
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
}

MappedFile::~MappedFile() {
    if (data_) UnmapViewOfFile(data_);
}

void MappedFile::release(std::string_view part) const {
    // Unlocking pages that were never locked takes them out of the working set.
    if (!part.empty()) VirtualUnlock(const_cast<char*>(part.data()), part.size());
}

#else

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(to_fs_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && uint64_t(st.st_size) <= SIZE_MAX) {
        // Pages come in as they are read: what a run never reads stays on disk.
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            data_ = p;
            size_ = size_t(st.st_size);
        }
    }
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

void MappedFile::release(std::string_view part) const {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(part.data()) + page - 1) / page * page;
    const uintptr_t end = (uintptr_t(part.data()) + part.size()) / page * page;
    // A private read-only mapping that was never written: dropped pages would read the file again.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

#endif

}  // namespace orvex::core
