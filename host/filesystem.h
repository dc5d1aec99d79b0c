#pragma once
// File-system services, enumerated: the first that handles a path opens it.
#include <cstdint>

#include "host/service.h"
#include "host/streams.h"

namespace orvex {

// An open file; it reads and writes like the streams. Errors arrive as exception_io.
class file : public service_base, public stream_reader, public stream_writer {
    ORVEX_SERVICE_CLASS(file, "{E3A5C7B9-2D4F-4618-8B0A-C1E3F5A7B926}")
public:
    virtual uint64_t get_size(abort_callback& abort) = 0;
};

class filesystem : public service_base {
    ORVEX_SERVICE_CLASS(filesystem, "{2FBCE1E5-902E-49E0-B9CF-CE0FBA765348}")
public:
    enum open_mode : uint32_t { open_mode_read = 0, open_mode_write_existing = 1, open_mode_write_new = 2 };
    virtual bool is_our_path(const char* path) = 0;
    // Throws exception_io (with the reason) when the file cannot be opened.
    virtual void open(service_ptr_t<file>& out, const char* path, uint32_t mode, abort_callback& abort) = 0;
};

}  // namespace orvex
