#pragma once
// The file-system service for local files: plain paths, absolute or relative; paths with a
// scheme ("xyz://...") belong to other services. Open modes: 0 read, 1 write an existing
// file (kept, written from its start), 2 write a new file (created or truncated).
#include "host/filesystem.h"
#include "orvex/core/live_object.h"

namespace orvex::core {

class LocalFilesystem : public filesystem {
public:
    bool is_our_path(const char* path) override;
    // Throws exception_io (exception_io_not_found for a missing file) naming the file.
    void open(service_ptr_t<file>& out, const char* path, uint32_t mode, abort_callback& abort) override;

private:
    LiveObject live_;
};

}  // namespace orvex::core
