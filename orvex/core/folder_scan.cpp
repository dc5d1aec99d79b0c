/*
 * Walks a folder tree depth first without recursion. scan_folder keeps a stack of folders still to
 * list. For each folder it pops, the platform's list() passes each file path to the caller's
 * callback and pushes each subfolder onto that stack. On Windows the listing uses FindFirstFileExW
 * with long-path support and skips reparse-point folders; elsewhere it uses
 * std::filesystem::directory_iterator and skips links to folders. A folder whose listing fails is
 * reported with its reason, and the walk goes on with what remains on the stack.
 */
#include "orvex/core/folder_scan.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "orvex/core/fs_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvex::core {

namespace {

std::string joined(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    constexpr char separator = '\\';
#else
    constexpr char separator = '/';
#endif
    // A folder that already ends in either separator gets no second one, so "C:\" and "a" give
    // "C:\a".
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
    return folder + separator + name;
}

#ifdef _WIN32

class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

std::string reason_of(DWORD error) { return std::system_category().message(int(error)); }

// Lists one folder: its files to `file`, its folders onto `pending`. Answers the error, or 0.
DWORD list(const std::string& folder, std::vector<std::string>& pending,
           const std::function<void(const std::string&)>& file) {
    // The "*" pattern matches every entry of the folder, "." and ".." included, which are dropped
    // below.
    const std::filesystem::path pattern = to_long_fs_path(joined(folder, "*"));
    WIN32_FIND_DATAW found;
    FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
    // A folder that cannot be opened returns the system error here, before any of its entries is
    // reported.
    if (find.get() == INVALID_HANDLE_VALUE) return GetLastError();
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::string path = joined(folder, from_fs_path(std::filesystem::path(name)));
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders that are reparse points, such as links and junctions, are neither pushed for
            // listing nor reported as files.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) pending.push_back(path);
        } else {
            file(path);
        }
    } while (FindNextFileW(find.get(), &found));
    // FindNextFileW stops by failing, so only ERROR_NO_MORE_FILES means the listing finished; 0
    // then tells scan_folder that nothing went wrong.
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? 0 : error;
}

#else

// Lists one folder: its files to `file`, its folders onto `pending`. Answers the error.
std::error_code list(const std::string& folder, std::vector<std::string>& pending,
                     const std::function<void(const std::string&)>& file) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(to_fs_path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        const std::string path = joined(folder, from_fs_path(it->path().filename()));
        // is_directory follows the link, so a link to a folder is dropped and a link to a file is
        // reported as a file.
        if (it->is_symlink(type_ec)) {
            if (!it->is_directory(type_ec)) file(path);
        } else if (it->is_directory(type_ec)) {
            pending.push_back(path);
        } else {
            file(path);
        }
    }
    // An error opening or advancing the iterator ends this folder's listing; files already passed
    // to the callback stay reported.
    return ec;
}

std::string reason_of(const std::error_code& ec) { return ec.message(); }

#endif

}  // namespace

void scan_folder(const std::string& folder, const std::function<void(const std::string& path)>& file,
                 const std::function<void(const std::string& folder, const std::string& reason)>& failed) {
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        // Taking from the back makes the walk depth first; the string is moved out before pop_back
        // destroys the slot.
        const std::string next = std::move(pending.back());
        pending.pop_back();
        // Both platforms' error values test false when there was no error, so failed is called
        // only for a real failure.
        if (const auto error = list(next, pending, file)) failed(next, reason_of(error));
    }
}

}  // namespace orvex::core
