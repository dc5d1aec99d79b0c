#pragma once
// Configuration files for the display tests: written into the working folder and removed
// with their owner, and dropped on a window as the shell does.
#include <windows.h>
// after windows.h, which they build on
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "quenby/settings/config_file.h"
#include "quenby/settings/presets.h"

namespace quenby::test {

class TempFiles {
public:
    TempFiles() = default;
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles() {
        for (const std::string& f : files_) std::remove(f.c_str());
    }

    // A file name of this process, removed at the end.
    std::string path(const char* name) {
        files_.push_back(std::string(name) + std::to_string(GetCurrentProcessId()) + ".cfg");
        return files_.back();
    }
    std::string write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }

private:
    std::vector<std::string> files_;
};

// The file tag followed by a settings blob.
inline std::vector<uint8_t> config_file_of(const std::vector<uint8_t>& blob) {
    std::vector<uint8_t> out(config_file_tag.size() + blob.size());
    std::copy(config_file_tag.begin(), config_file_tag.end(), out.begin());
    std::copy(blob.begin(), blob.end(), out.begin() + std::ptrdiff_t(config_file_tag.size()));
    return out;
}
inline std::vector<uint8_t> config_file_of(int preset) {
    const auto blob = preset_blob(preset);
    return config_file_of(std::vector<uint8_t>(blob.begin(), blob.end()));
}

// Sends `target` the drop of these files, with their full paths.
inline void drop_files(HWND target, const std::vector<std::string>& paths) {
    std::wstring list;
    for (const std::string& p : paths) {
        wchar_t full[MAX_PATH];
        GetFullPathNameW(std::wstring(p.begin(), p.end()).c_str(), MAX_PATH, full, nullptr);
        list += full;
        list += L'\0';
    }
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

}  // namespace quenby::test
