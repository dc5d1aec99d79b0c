/*
 * Supplies the Windows plumbing for the host's integration tests: build paths turned into Windows
 * paths, scratch folders, whole-file reads and writes, child processes with captured output,
 * window lookup and synthetic WAV files. Paths cross the Win32 boundary through widen and narrow.
 * run_program and HostProcess both go through start_piped, which builds a quoted command line,
 * gives the child the write ends of two pipes and returns the read ends with the process handle.
 * run_program drains both pipes until the child ends, while HostProcess keeps two reader threads
 * filling mutex-guarded strings that tests poll during the run.
 */
#include "tests/orvex/app/test_support.h"

#include <windows.h>

#include <stdexcept>
#include <mutex>
#include <thread>
#include <utility>

#include "orvex/app/file_handle.h"
#include "orvex/app/win_text.h"

namespace orvex::app::test {

// Only a path starting at the Unix root gets a drive: "/b/stage" becomes "Z:\b\stage", "C:/x"
// becomes "C:\x", and an empty path stays empty.
std::string windows_path(const std::string& build_path) {
    std::string out = build_path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return build_path.empty() || build_path[0] != '/' ? out : "Z:" + out;
}

std::string stage_folder() { return windows_path(ORVEX_TEST_STAGE_DIR); }
std::string probe_folder() { return windows_path(ORVEX_TEST_PROBE_DIR); }

namespace {

// Contents go before the folder itself, since RemoveDirectoryW removes only empty folders; a
// failure on any entry is ignored, and whatever it was stays behind without an error.
void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // A wildcard listing includes "." and "..", and following them would recurse into the
            // same folder or its parent.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(path);
            else DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

std::string quote_argument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// Stops when ReadFile fails or reads nothing, which on an anonymous pipe comes once all write ends
// are closed.
std::string read_pipe(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}

// Little-endian, as RIFF wants: 0x1234 is written as 34 12; only the low 16 bits are kept.
void put_u16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}
// Copies exactly four bytes, so id needs at least four characters; "fmt " keeps its space.
void put_tag(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

}  // namespace

// Names the folder after the process id and a counter shared by all instances; an existing name
// moves on to the next number, any other failure throws. The temporary path ends in a backslash,
// so the name is appended directly.
TempFolder::TempFolder() {
    wchar_t base[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, base);
    static unsigned serial = 0;
    for (;;) {
        std::wstring candidate = std::wstring(base, n) + L"orvex-app-test-" + std::to_wstring(GetCurrentProcessId()) +
                                 L"-" + std::to_wstring(++serial);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = narrow(candidate);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary folder");
    }
}

// Through a \\?\ path, which reaches folders deeper than MAX_PATH too.
TempFolder::~TempFolder() { remove_tree(L"\\\\?\\" + widen(path_)); }

// A missing or unopenable file and an empty file both give an empty vector.
std::vector<uint8_t> read_bytes(const std::string& path) {
    FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<uint8_t> bytes;
    if (!file.valid()) return bytes;
    uint8_t buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

bool file_exists(const std::string& path) { return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // CREATE_ALWAYS replaces an existing file; a share mode of 0 keeps others out while writing. A
    // short write throws as a failed open does.
    FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD wrote = 0;
    if (!file.valid() || !WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &wrote, nullptr) || wrote != bytes.size())
        throw std::runtime_error("cannot write " + path);
}

void write_text(const std::string& path, const std::string& text) { write_bytes(path, {text.begin(), text.end()}); }

void make_folder(const std::string& path) { CreateDirectoryW(widen(path).c_str(), nullptr); }

void copy_file(const std::string& from, const std::string& to) {
    // FALSE lets the copy overwrite an existing target.
    if (!CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE)) throw std::runtime_error("cannot copy " + from);
}

namespace {

// A program started with its output and error output on pipes of ours.
struct PipedProcess {
    FileHandle process{nullptr};
    FileHandle out_read{nullptr}, err_read{nullptr};
    DWORD id = 0;
};

PipedProcess start_piped(const std::string& program, const std::vector<std::string>& args) {
    std::string command = quote_argument(program);
    for (const std::string& a : args) command += " " + quote_argument(a);
    // Inheritable so the child can receive the pipes; the read ends are made non-inheritable
    // below, so only the write ends pass to the child.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) throw std::runtime_error("cannot create pipes");
    FileHandle out_r(out_read), out_w(out_write);
    if (!CreatePipe(&err_read, &err_write, &inherit, 0)) throw std::runtime_error("cannot create pipes");
    FileHandle err_r(err_read), err_w(err_write);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    std::wstring wcommand = widen(command);
    // bInheritHandles TRUE is what passes the write ends; the child reads this process's standard
    // input.
    if (!CreateProcessW(nullptr, wcommand.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start " + command + ": " + system_error_text(GetLastError()));
    CloseHandle(process.hThread);
    // Only the child holds the write ends now, so the pipes end when it does.
    return PipedProcess{FileHandle(process.hProcess), std::move(out_r), std::move(err_r), process.dwProcessId};
}

}  // namespace

RunResult run_orvex(const std::vector<std::string>& args) { return run_program(stage_folder() + "\\orvex.exe", args); }

// Standard error is drained on a second thread because reading the pipes one after the other could
// stall: a child blocked on a full error pipe never closes its output pipe. The process is waited
// on only after both pipes have ended.
RunResult run_program(const std::string& program, const std::vector<std::string>& args) {
    PipedProcess child = start_piped(program, args);
    RunResult result;
    std::thread err_reader([&] { result.err = read_pipe(child.err_read.get()); });
    result.out = read_pipe(child.out_read.get());
    err_reader.join();
    WaitForSingleObject(child.process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.process.get(), &code);
    result.exit_code = int(code);
    return result;
}

// Held through unique_ptr so its address stays fixed while the reader threads hold a reference to
// it.
struct HostProcess::State {
    explicit State(PipedProcess started) : child(std::move(started)) {}
    PipedProcess child;
    mutable std::mutex lock;
    std::string out, err;
    std::thread out_reader, err_reader;
};

namespace {

// Appends chunk by chunk under the lock, so out() and err() see output as soon as each read
// returns.
void collect(HANDLE pipe, std::string& into, std::mutex& lock) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::lock_guard<std::mutex> hold(lock);
        into.append(buffer, got);
    }
}

}  // namespace

HostProcess::HostProcess(const std::vector<std::string>& args)
    : state_(std::make_unique<State>(start_piped(stage_folder() + "\\orvex.exe", args))) {
    State& s = *state_;
    id_ = s.child.id;
    s.out_reader = std::thread([&s] { collect(s.child.out_read.get(), s.out, s.lock); });
    s.err_reader = std::thread([&s] { collect(s.child.err_read.get(), s.err, s.lock); });
}

HostProcess::~HostProcess() {
    // A process still running after a zero wait is killed; it then gets up to ten seconds to end,
    // so its pipes close and both reader threads can return before they are joined.
    if (wait(0) < 0) kill();
    wait(10000);
    state_->out_reader.join();
    state_->err_reader.join();
}

// Polls the output every 20 ms; once the deadline passes or the process has ended, one last look
// decides the answer.
bool HostProcess::wait_for_output(const std::string& text, unsigned timeout_ms) {
    const ULONGLONG until = GetTickCount64() + timeout_ms;
    for (;;) {
        if (out().find(text) != std::string::npos) return true;
        if (GetTickCount64() >= until || wait(0) >= 0) return out().find(text) != std::string::npos;
        Sleep(20);
    }
}

void HostProcess::kill() {
    // Exit code 9 is what wait reports afterwards; up to ten seconds are allowed for the process
    // to be gone.
    TerminateProcess(state_->child.process.get(), 9);
    WaitForSingleObject(state_->child.process.get(), 10000);
}

int HostProcess::wait(unsigned timeout_ms) {
    if (WaitForSingleObject(state_->child.process.get(), timeout_ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(state_->child.process.get(), &code);
    return int(code);
}

std::string HostProcess::out() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->out;
}

std::string HostProcess::err() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->err;
}

namespace {

struct WindowSearch {
    DWORD id;
    const wchar_t* class_name;
    HWND found;
};

// Class names are read into 64 characters, so a longer one is cut and cannot match; returning
// FALSE stops EnumWindows at the first match.
BOOL CALLBACK match_window(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (pid == search->id && lstrcmpW(name, search->class_name) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void* find_window(unsigned long id, const wchar_t* class_name) {
    WindowSearch search{DWORD(id), class_name, nullptr};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The samples form a square wave, 10 samples at 168 and 10 at 88, which is 400 Hz at 8000 Hz.
void write_wav(const std::string& path, double seconds, const std::vector<std::pair<std::string, std::string>>& tags) {
    const uint32_t rate = 8000;
    const uint32_t frames = uint32_t(seconds * rate);
    std::vector<uint8_t> info;
    put_tag(info, "INFO");
    // Each tag is its id, a size counting the terminating zero, the value, the zero, and a pad
    // byte when that size is odd: "12" has size 3 and is padded, "Someone" has size 8 and is not.
    for (const auto& [id, value] : tags) {
        put_tag(info, id.c_str());
        put_u32(info, uint32_t(value.size() + 1));
        info.insert(info.end(), value.begin(), value.end());
        info.push_back(0);
        if ((value.size() + 1) % 2) info.push_back(0);
    }
    std::vector<uint8_t> b;
    put_tag(b, "RIFF");
    // Counts everything after this field: "WAVE", the fmt chunk (8 + 16), the LIST chunk (8 +
    // info), the data header, the samples and their pad. One second with no tags gives 4 + 24 + 12
    // + 8 + 8000 = 8048.
    put_u32(b, uint32_t(4 + 8 + 16 + 8 + info.size() + 8 + frames + frames % 2));
    put_tag(b, "WAVE");
    put_tag(b, "fmt ");
    put_u32(b, 16);
    put_u16(b, 1);  // PCM
    put_u16(b, 1);  // mono
    put_u32(b, rate);
    put_u32(b, rate);  // bytes per second
    put_u16(b, 1);     // block align
    put_u16(b, 8);     // bits
    put_tag(b, "LIST");
    put_u32(b, uint32_t(info.size()));
    b.insert(b.end(), info.begin(), info.end());
    put_tag(b, "data");
    put_u32(b, frames);
    for (uint32_t i = 0; i < frames; ++i) b.push_back(uint8_t(128 + ((i / 10) % 2 ? 40 : -40)));
    // Chunks are padded to even length; the pad is not counted in the data size.
    if (frames % 2) b.push_back(0);
    write_bytes(path, b);
}

}  // namespace orvex::app::test
