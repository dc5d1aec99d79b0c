/*
 * Builds the help file's path from the component's path. folder_of cuts the path after its last
 * slash, and join_path appends the fixed relative name.
 */
#include "kestrova/integration/help_file.h"

#include "host/component_client.h"

namespace kestrova {

std::string folder_of(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string join_path(std::string_view folder, std::string_view relative) {
    std::string out(folder);
    // Example: "C:\x" becomes "C:\x\help\kestrova_help.html", while an empty folder leaves only
    // the relative part.
    if (!out.empty() && out.back() != '\\' && out.back() != '/' && out.back() != '|') out += '\\';
    out += relative;
    return out;
}

std::string help_file_path_for(std::string_view component_path) {
    return join_path(folder_of(component_path), "help\\kestrova_help.html");
}

std::string help_file_path() { return help_file_path_for(orvex::component_path()); }

}  // namespace kestrova
