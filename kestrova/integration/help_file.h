#pragma once
// The component's HTML help file, kept in the folder "help" beside the component file.
#include <string>
#include <string_view>

namespace kestrova {

// Everything of `path` up to and including its last '\' or '/'; "" when there is none.
std::string folder_of(std::string_view path);

// Joins a folder and a relative path: one '\' goes between them unless the folder is empty
// or already ends in '\', '/' or '|'.
std::string join_path(std::string_view folder, std::string_view relative);

// The help file's path for a component loaded from `component_path`.
std::string help_file_path_for(std::string_view component_path);

// The help file's path for this component, from the path the host reported.
std::string help_file_path();

// Opens the help file with the shell; on failure tells the user and answers false.
// Win32 build only.
bool show_help_file();

}  // namespace kestrova
