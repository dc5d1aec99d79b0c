#pragma once
// Helpers of the host application's integration tests: temporary folders, files, running
// orvex.exe and writing tiny WAV files.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvex::app::test {

// A build-tree path as Windows sees it (Wine maps the Unix root to Z:).
std::string windows_path(const std::string& build_path);
std::string stage_folder();   // orvex.exe, shared.dll, components/
std::string probe_folder();   // probe.dll

// A new empty folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

std::vector<uint8_t> read_bytes(const std::string& path);  // empty when missing
bool file_exists(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
void make_folder(const std::string& path);
void copy_file(const std::string& from, const std::string& to);

struct RunResult {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};
// Runs orvex.exe from the stage folder with `args` (each quoted as needed).
RunResult run_orvex(const std::vector<std::string>& args);
// Runs `program` with `args`; it inherits this process's environment.
RunResult run_program(const std::string& program, const std::vector<std::string>& args);

// orvex.exe running in the background, its output collected as it comes.
class HostProcess {
public:
    explicit HostProcess(const std::vector<std::string>& args);
    ~HostProcess();  // kills it if it still runs
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Waits until the standard output holds `text`; false after `timeout_ms`.
    bool wait_for_output(const std::string& text, unsigned timeout_ms);
    // Ends it at once, as a crash or the task manager would.
    void kill();
    // Its exit code once it ended, or -1 when it still runs after `timeout_ms`.
    int wait(unsigned timeout_ms);
    unsigned long id() const { return id_; }
    std::string out() const;
    std::string err() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    unsigned long id_ = 0;
};

// The visible top-level window of class `class_name` of process `id`, or null.
void* find_window(unsigned long id, const wchar_t* class_name);

// A mono 8-bit PCM WAV file of `seconds` at 8000 Hz with INFO tags (e.g. {"IART", "x"}).
void write_wav(const std::string& path, double seconds, const std::vector<std::pair<std::string, std::string>>& tags);

}  // namespace orvex::app::test
