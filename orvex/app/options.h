#pragma once
// The command line of orvex.exe:
//   orvex.exe --profile DIR [--components DIR]                  the main window, for a person
//   orvex.exe --profile DIR [--components DIR] [--gui] (--script FILE | -c "COMMAND" ...)
// --components defaults to the folder "components" beside orvex.exe. Commands come from
// one script (blank lines and lines starting with # are skipped; line numbers count every
// line of the file) or from -c arguments (numbered 1, 2, ... in order). A script runs
// headless unless --gui is given, in which case it drives the real (hidden until shown)
// main window.
#include <cstddef>
#include <string>
#include <vector>

namespace orvex::app {

struct NumberedCommand {
    size_t line;
    std::string text;
};

struct Options {
    std::string profile;
    std::string components;
    std::vector<NumberedCommand> commands;
    bool gui = false;  // the main window exists: no script, or --gui
};

// UTF-8 arguments without the program name. Throws std::runtime_error with a usage message
// or the reason a script could not be read.
Options parse_options(const std::vector<std::string>& args, const std::string& default_components);

// The commands of a script's text (UTF-8, optional byte-order mark, LF or CRLF).
std::vector<NumberedCommand> script_commands(const std::string& text);

}  // namespace orvex::app
