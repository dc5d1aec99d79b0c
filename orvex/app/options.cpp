/*
 * Turns orvex.exe's arguments into Options. parse_options takes flags with their values, then
 * settles the mode, and reads a script file only after every argument is accepted. read_file reads
 * the script, and script_commands splits the text into numbered, non-comment lines.
 */
#include "orvex/app/options.h"

#include <windows.h>

#include <stdexcept>

#include "orvex/app/file_handle.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

constexpr const char* usage =
    "usage: orvex.exe --profile DIR [--components DIR] [[--gui] (--script FILE | -c \"COMMAND\" ...)]";

// Reads the whole file in 64 KiB chunks until ReadFile reports zero bytes. A failure to open or
// read throws with the system's text for the last error.
std::string read_file(const std::string& path) {
    FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw std::runtime_error("cannot open script " + path + ": " + system_error_text(GetLastError()));
    std::string text;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
            throw std::runtime_error("cannot read script " + path + ": " + system_error_text(GetLastError()));
        if (got == 0) return text;
        text.append(buffer, got);
    }
}

}  // namespace

std::vector<NumberedCommand> script_commands(const std::string& text) {
    std::vector<NumberedCommand> out;
    // A leading UTF-8 byte-order mark is skipped so it does not become part of the first command.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The loop runs while start <= size, so text that ends in a newline yields a final empty row,
    // which is skipped as blank. The counter advances on every row, so "a\n\n# x\nb" gives {1,"a"}
    // and {4,"b"}.
    for (size_t line = 1; start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        if (!row.empty() && row.back() == '\r') row.pop_back();
        size_t first = row.find_first_not_of(" \t");
        // A row is kept only when its first non-space, non-tab character is not '#'. An indented "
        // # note" is still a comment, and a kept row keeps its leading whitespace.
        if (first != std::string::npos && row[first] != '#') out.push_back({line, row});
        start = end + 1;
    }
    return out;
}

Options parse_options(const std::vector<std::string>& args, const std::string& default_components) {
    Options o;
    std::string script;
    bool have_script = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--gui") {
            o.gui = true;
            continue;
        }
        if (a != "--profile" && a != "--components" && a != "--script" && a != "-c")
            throw std::runtime_error("unknown argument " + a + "\n" + usage);
        // Every option except --gui takes the next argument as its value, even when that value
        // starts with "--".
        if (i + 1 >= args.size()) throw std::runtime_error(a + " needs a value\n" + usage);
        const std::string& value = args[++i];
        if (a == "--profile") o.profile = value;
        else if (a == "--components") o.components = value;
        else if (a == "-c") o.commands.push_back({o.commands.size() + 1, value});
        else if (have_script) throw std::runtime_error("only one --script\n" + std::string(usage));
        else {
            script = value;
            have_script = true;
        }
    }
    // The mode checks come after the loop. With neither --script nor -c, the main window is the
    // only mode, so gui is forced on, while --gui given alone is refused.
    if (o.profile.empty()) throw std::runtime_error(std::string("--profile is required\n") + usage);
    if (have_script && !o.commands.empty())
        throw std::runtime_error(std::string("--script and -c do not mix\n") + usage);
    if (!have_script && o.commands.empty()) {
        if (o.gui) throw std::runtime_error(std::string("--gui needs --script or -c\n") + usage);
        o.gui = true;
    }
    // The script is read only after the arguments are known to be valid, so a bad command line
    // reports usage rather than a file error.
    if (have_script) o.commands = script_commands(read_file(script));
    if (o.components.empty()) o.components = default_components;
    return o;
}

}  // namespace orvex::app
