#pragma once
// The files of a folder and of every folder below it, for the library's folder scans. A
// folder that cannot be listed is reported by its own path and passed over: the scan goes on
// with the rest. Symbolic links and junctions to folders are not followed. On Windows,
// folders deeper than MAX_PATH are listed through \\?\ paths.
#include <functional>
#include <string>

namespace orvex::core {

// `file` gets each file's path: `folder`, a separator and the names below it (UTF-8).
// `failed` gets the path of each folder that could not be listed, and why.
void scan_folder(const std::string& folder, const std::function<void(const std::string& path)>& file,
                 const std::function<void(const std::string& folder, const std::string& reason)>& failed);

}  // namespace orvex::core
