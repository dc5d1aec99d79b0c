/*
 * Keeps each component's configuration stream as a file under the profile's config folder. load
 * treats a missing file or folder as no stream yet, refuses files over the size cap, and throws
 * exception_io for other failures. save writes and flushes a temporary file, then moves it over
 * the target, deleting the temporary when any step fails.
 */
#include "orvex/app/config_store.h"

#include <windows.h>

#include "host/exceptions.h"
#include "orvex/app/file_handle.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

// The message reads GetLastError at throw time. A caller that makes other system calls after the
// failure must restore the code with SetLastError first, as save does.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw exception_io(what + " " + path + ": " + system_error_text(GetLastError()));
}

// Creates `folder` and its missing parents.
void create_folders(const std::wstring& folder) {
    // The recursion stops at an existing path or when no separator is left. If C:\p is missing,
    // C:\p\config creates C:\p first and then config. cut > 0 avoids recursing on an empty prefix.
    if (folder.empty() || GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    size_t cut = folder.find_last_of(L"\\/");
    if (cut != std::wstring::npos && cut > 0) create_folders(folder.substr(0, cut));
    // A folder that appears between the check and the create is accepted.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        fail("cannot create folder", narrow(folder));
}

bool write_all(HANDLE file, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        // A write that succeeds with zero bytes ends the loop as a failure rather than spinning.
        if (!WriteFile(file, bytes.data() + done, DWORD(bytes.size() - done), &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

}  // namespace

ConfigStore::ConfigStore(std::string profile_folder) : folder_(std::move(profile_folder) + "\\config") {}

void ConfigStore::prepare() const { create_folders(widen(folder_)); }

std::string ConfigStore::path_of(const std::string& name) const { return folder_ + "\\" + name + ".bin"; }

std::optional<std::vector<uint8_t>> ConfigStore::load(const std::string& name) const {
    const std::string path = path_of(name);
    FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
        fail("cannot open", path);
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) fail("cannot read", path);
    // The 1 GiB cap keeps the byte count within the size_t and DWORD casts below.
    if (size.QuadPart > 0x40000000) throw exception_io("configuration file too large: " + path);
    std::vector<uint8_t> bytes(size_t(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data() + done, DWORD(bytes.size() - done), &got, nullptr)) fail("cannot read", path);
        // A file that shrank after its size was read ends the loop early; resize keeps only the
        // bytes actually read.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void ConfigStore::save(const std::string& name, const std::vector<uint8_t>& bytes) const {
    create_folders(widen(folder_));
    const std::string path = path_of(name);
    const std::string temp = path + ".tmp";
    const std::wstring wtemp = widen(temp);
    {
        FileHandle file(CreateFileW(wtemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) fail("cannot create", temp);
        bool ok = write_all(file.get(), bytes) && FlushFileBuffers(file.get());
        // The error code is captured before close, which can overwrite it, and is restored for
        // fail after DeleteFileW.
        DWORD code = GetLastError();
        // close is evaluated before && ok, so the handle is closed even when the write already
        // failed.
        ok = file.close() && ok;
        if (!ok) {
            DeleteFileW(wtemp.c_str());
            SetLastError(code);
            fail("cannot write", temp);
        }
    }
    // MOVEFILE_WRITE_THROUGH makes the call return only after the rename has been flushed.
    if (!MoveFileExW(wtemp.c_str(), widen(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD code = GetLastError();
        DeleteFileW(wtemp.c_str());
        SetLastError(code);
        fail("cannot replace", path);
    }
}

}  // namespace orvex::app
