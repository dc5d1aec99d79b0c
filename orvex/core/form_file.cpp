/*
 * Writes a form into "<target>.part" and renames it onto the target. The constructor reserves
 * zeroed room for the header, and put() appends the body. body() closes the file and maps it for
 * checksumming, put_header() writes over the first bytes, and commit() renames the file. The
 * destructor deletes the partial file unless commit succeeded.
 */
#include "orvex/core/form_file.h"

#include "host/exceptions.h"
#include "orvex/core/fs_path.h"

namespace orvex::core {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) { return "\"" + from_fs_path(path) + "\""; }

}  // namespace

FormFile::FormFile(const std::string& path) : target_(to_fs_path(path)), part_(target_) {
    part_ += ".part";
    std::error_code ec;
    // Errors are ignored here; a folder that cannot be made shows up as the open below failing.
    fs::create_directories(target_.parent_path(), ec);
    out_.open(part_, std::ios::binary | std::ios::trunc);
    if (!out_) throw exception_io("cannot create " + quoted(part_));
    // Room for the header, which comes last.
    put(std::string(TrackImage::header_bytes, '\0'));
}

FormFile::~FormFile() {
    if (committed_) return;
    // The mapping is dropped first, so the file is no longer mapped when it is removed.
    mapped_.reset();
    if (out_.is_open()) out_.close();
    std::error_code ec;
    fs::remove(part_, ec);
}

void FormFile::put(std::string_view part) {
    out_.write(part.data(), std::streamsize(part.size()));
    if (!out_) throw exception_io("cannot write " + quoted(part_));
}

std::string_view FormFile::body(TrackImage::Checked& checked) {
    out_.close();
    if (out_.fail()) throw exception_io("cannot write " + quoted(part_));
    mapped_ = std::make_unique<MappedFile>(from_fs_path(part_));
    const std::string_view bytes = mapped_->bytes();
    if (bytes.size() < TrackImage::header_bytes) throw exception_io("cannot read back " + quoted(part_));
    // What the checksum has read leaves memory again.
    const MappedFile& mapped = *mapped_;
    // The callback refers to the MappedFile held by mapped_, so it must not run after put_header
    // or the destructor resets mapped_.
    checked = [&mapped](std::string_view part) { mapped.release(part); };
    return bytes.substr(TrackImage::header_bytes);
}

void FormFile::put_header(std::string_view header) {
    // The mapping is released before the file is reopened; in|out mode writes over the reserved
    // header bytes without truncating the body.
    mapped_.reset();
    std::fstream file(part_, std::ios::binary | std::ios::in | std::ios::out);
    file.write(header.data(), std::streamsize(header.size()));
    file.flush();
    if (!file) throw exception_io("cannot write " + quoted(part_));
}

void FormFile::commit() {
    std::error_code ec;
    fs::rename(part_, target_, ec);
    if (ec) throw exception_io("cannot replace " + quoted(target_) + ": " + ec.message());
    committed_ = true;
}

}  // namespace orvex::core
