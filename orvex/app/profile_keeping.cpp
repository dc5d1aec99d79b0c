/*
 * Ties the profile to the message loop. keep_playlists restores the playlists entry and registers
 * a source that re-encodes only when the manager's revision has moved. SaveScheduler owns a
 * message-only window whose timer runs profile saves and whose private message carries posted
 * tasks. A WH_GETMESSAGE hook on the creating thread re-arms that timer on each key, button or
 * wheel release. ConsoleClose passes console close events to the main thread through a callback
 * and holds the handler thread until done() signals. The hook and the handler reach their objects
 * through file-level pointers that each constructor sets and each destructor clears.
 */
#include "orvex/app/profile_keeping.h"

#include <memory>

#include "orvex/core/playlist_keeper.h"
#include "orvex/core/playlist_manager.h"

namespace orvex::app {

namespace {

// A private message above WM_APP; its lParam carries a heap-allocated task.
constexpr UINT msg_task = WM_APP + 1;
constexpr UINT_PTR timer_save = 1;
constexpr DWORD console_wait_ms = 4500;
constexpr wchar_t class_name[] = L"OrvexProfileKeeper";

// The hook and the console handler have no context of their own; one host per process.
SaveScheduler* g_scheduler = nullptr;
ConsoleClose* g_console = nullptr;

// Releases count, not presses, so a held key or a drag arms the timer once, when it ends; mouse
// moves never arm it.
bool is_person_or_script_step(const MSG& msg) {
    switch (msg.message) {
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return true;
        default:
            return false;
    }
}

}  // namespace

void keep_playlists(Profile& profile, core::PlaylistManager& playlists) {
    if (std::optional<std::vector<uint8_t>> bytes = profile.load(playlists_entry)) {
        core::StoredPlaylists stored;
        std::string problem;
        const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        // A failed decode only copies the file aside and queues a notice, leaving the playlists
        // untouched and no loaded digest, so the first save writes the entry.
        if (core::PlaylistFile::decode(view, stored, problem)) {
            core::restore_playlists(playlists, stored);
        } else {
            profile.damaged(playlists_entry, problem);
        }
    }
    // The seen revision lives in a shared_ptr because std::function may copy the lambda. It starts
    // at the revision after restore, so an untouched, freshly loaded list is not encoded again.
    auto seen = std::make_shared<uint64_t>(playlists.revision());
    profile.add_source(playlists_entry, [&playlists, seen](bool known) -> std::optional<std::vector<uint8_t>> {
        // Encoding is skipped only when the profile knows the entry's content; with known false,
        // as after a failed write, the bytes are always made.
        if (known && *seen == playlists.revision()) return std::nullopt;
        *seen = playlists.revision();
        return core::PlaylistFile::encode(core::capture_playlists(playlists));
    });
}

SaveScheduler::SaveScheduler(Profile& profile, std::function<void(const std::string&)> failed,
                             std::function<bool()> previewing)
    : profile_(profile), failed_(std::move(failed)), previewing_(std::move(previewing)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassW(&wc);
    // HWND_MESSAGE gives a window that is never shown yet still receives timers and posted
    // messages.
    window_ = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // window_proc finds this object through GWLP_USERDATA; messages that arrive before this line
    // see null.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    g_scheduler = this;
    // The hook watches only this thread's queue, so the scheduler must be made on the thread that
    // pumps the windows' messages.
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, message_hook, nullptr, GetCurrentThreadId());
}

SaveScheduler::~SaveScheduler() {
    if (hook_) UnhookWindowsHookEx(hook_);
    g_scheduler = nullptr;
    DestroyWindow(window_);
}

// SetTimer with the same id replaces the pending timer, so each request pushes the save further
// out: three releases 100 ms apart give one save, 500 ms after the last.
void SaveScheduler::request() { SetTimer(window_, timer_save, kSaveDelayMs, nullptr); }

void SaveScheduler::request_confirmed() {
    confirmed_ = true;
    request();
}

bool SaveScheduler::save_now() {
    KillTimer(window_, timer_save);
    // A confirmation covers only the save it asked for.
    confirmed_ = false;
    const std::vector<Profile::Failure> failures = profile_.save();
    if (failures.empty()) {
        failing_ = false;
        return true;
    }
    // A person hears of it once; the changes stay in memory and the next save tries again.
    if (!failing_ && failed_) {
        failing_ = true;
        failed_("Orvex could not save your changes:\n" + describe(failures) +
                "\n\nThey are kept while Orvex runs, and saving is tried again with the next change and at exit.");
    }
    return false;
}

void SaveScheduler::post(std::function<void()> task) {
    PostMessageW(window_, msg_task, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
}

// A confirmed request saves even while a dialog previews; otherwise the timer keeps firing every
// kSaveDelayMs until the preview ends.
void SaveScheduler::timer() {
    if (!confirmed_ && previewing_ && previewing_()) return;  // the timer stays: checked again later
    save_now();
}

LRESULT CALLBACK SaveScheduler::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<SaveScheduler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == msg_task) {
        // The task is freed in every case, but it runs only while a scheduler is attached to the
        // window.
        std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
        if (self) (*task)();
        return 0;
    }
    if (message == WM_TIMER && wparam == timer_save && self) {
        self->timer();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK SaveScheduler::message_hook(int code, WPARAM wparam, LPARAM lparam) {
    // Only messages being removed count, so a message that is peeked at and left in the queue is
    // not counted again.
    if (code == HC_ACTION && wparam == PM_REMOVE && g_scheduler &&
        is_person_or_script_step(*reinterpret_cast<const MSG*>(lparam)))
        g_scheduler->request();
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// A manual-reset event stays signalled once done() runs, so later handler calls return without
// waiting.
ConsoleClose::ConsoleClose(std::function<void()> request)
    : request_(std::move(request)), saved_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    g_console = this;
    SetConsoleCtrlHandler(handler, TRUE);
}

ConsoleClose::~ConsoleClose() {
    SetConsoleCtrlHandler(handler, FALSE);
    g_console = nullptr;
    CloseHandle(saved_);
}

void ConsoleClose::done() { SetEvent(saved_); }

// Returning TRUE marks the event handled; the wait is bounded, so a main thread that never calls
// done() holds the handler for at most console_wait_ms.
BOOL WINAPI ConsoleClose::handler(DWORD) {
    ConsoleClose* self = g_console;
    if (!self) return FALSE;
    // exchange lets only the first event ask the main thread; later events just wait on the same
    // event.
    if (!self->asked_.exchange(true)) self->request_();
    // The system ends the process once the handler returns (or its time is up).
    WaitForSingleObject(self->saved_, console_wait_ms);
    return TRUE;
}

}  // namespace orvex::app
