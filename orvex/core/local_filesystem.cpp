/*
 * Opens local files for the host's file service over std::fstream. LocalFilesystem::open accepts
 * only paths without a scheme and checks the mode against whether the file exists. It then opens
 * the stream and hands it to a LocalFile, which reads, writes and sizes the file and keeps the
 * path for error messages. Every failure is thrown as exception_io, naming the file in quotes.
 */
#include "orvex/core/local_filesystem.h"

#include <cctype>
#include <fstream>
#include <string>

#include "orvex/core/fs_path.h"

namespace orvex::core {

namespace {

std::string in_quotes(const std::string& path) { return "\"" + path + "\""; }

class LocalFile : public file {
public:
    LocalFile(std::fstream stream, std::string path, bool writable)
        : stream_(std::move(stream)), path_(std::move(path)), writable_(writable) {}

    size_t read(void* buffer, size_t size, abort_callback&) override {
        if (size == 0) return 0;
        // An earlier short read sets eof and fail, so clearing first lets this read go on, and
        // clearing afterwards leaves the stream usable for the next seek or size.
        stream_.clear();
        stream_.read(static_cast<char*>(buffer), std::streamsize(size));
        if (stream_.bad()) throw exception_io("Cannot read " + in_quotes(path_));
        // gcount gives the bytes actually read, which is fewer than size at the end of the file:
        // asking for 100 with 40 left returns 40.
        size_t got = size_t(stream_.gcount());
        stream_.clear();
        return got;
    }

    void write(const void* buffer, size_t size, abort_callback&) override {
        if (!writable_) throw exception_io(in_quotes(path_) + " is open for reading only");
        if (size == 0) return;
        stream_.write(static_cast<const char*>(buffer), std::streamsize(size));
        // Flushing here makes a failed write show up now, as an exception, rather than on some
        // later call.
        stream_.flush();
        if (!stream_) {
            stream_.clear();
            throw exception_io("Cannot write " + in_quotes(path_));
        }
    }

    uint64_t get_size(abort_callback&) override {
        stream_.clear();
        // Remembers the read position, measures by seeking to the end, and goes back so that
        // reading continues where it was.
        std::streampos here = stream_.tellg();
        stream_.seekg(0, std::ios::end);
        std::streampos end = stream_.tellg();
        stream_.seekg(here);
        if (end < 0 || here < 0) throw exception_io("Cannot tell the size of " + in_quotes(path_));
        return uint64_t(end);
    }

private:
    std::fstream stream_;
    std::string path_;
    bool writable_;
    LiveObject live_;
};

}  // namespace

bool LocalFilesystem::is_our_path(const char* path) {
    if (!path || !*path) return false;
    // A scheme is letters, digits, "+", "-" or "." after a first letter, then "://".
    const char* p = path;
    if (std::isalpha(static_cast<unsigned char>(*p))) {
        ++p;
        while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.') ++p;
        if (p[0] == ':' && p[1] == '/' && p[2] == '/') return false;
    }
    return true;
}

void LocalFilesystem::open(service_ptr_t<file>& out, const char* path, uint32_t mode, abort_callback&) {
    std::string name = path ? path : "";
    if (!is_our_path(name.c_str())) throw exception_io("Not a local file path: " + in_quotes(name));
    std::filesystem::path fs = to_fs_path(name);
    std::error_code ec;
    // With an error_code, a failed check counts as not existing instead of throwing, and the modes
    // that need the file then report it missing.
    bool exists = std::filesystem::exists(fs, ec);
    if (exists && std::filesystem::is_directory(fs, ec)) throw exception_io(in_quotes(name) + " is a folder, not a file");

    std::ios::openmode how = std::ios::binary;
    bool writable = true;
    switch (mode) {
        case filesystem::open_mode_read:
            if (!exists) throw exception_io_not_found("File not found: " + in_quotes(name));
            how |= std::ios::in;
            writable = false;
            break;
        case filesystem::open_mode_write_existing:
            if (!exists) throw exception_io_not_found("File not found: " + in_quotes(name));
            how |= std::ios::in | std::ios::out;
            break;
        case filesystem::open_mode_write_new:
            // trunc together with in|out creates a missing file and empties an existing one.
            how |= std::ios::in | std::ios::out | std::ios::trunc;
            break;
        default:
            throw exception_io("Unsupported open mode " + std::to_string(mode) + " for " + in_quotes(name));
    }
    std::fstream stream(fs, how);
    if (!stream.is_open())
        throw exception_io(std::string("Cannot open ") + in_quotes(name) + (writable ? " for writing" : " for reading"));
    out = make_service<LocalFile>(std::move(stream), std::move(name), writable);
}

}  // namespace orvex::core
