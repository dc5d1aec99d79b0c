#include "orvex/app/gui_loop.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "orvex/app/runner.h"
#include "orvex/app/win_text.h"
#include "orvex/app/window_binding.h"
#include "orvex/core/host.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/modeless_dialogs.h"
#include "orvex/shared/shared.h"

namespace orvex::app {

namespace {

constexpr UINT msg_drain = WM_APP + 1;
constexpr UINT msg_next = WM_APP + 2;
constexpr UINT_PTR timer_wait = 1;
constexpr UINT_PTR timer_grace = 2;
constexpr UINT_PTR timer_dialog = 3;
constexpr UINT grace_ms = 5000;
constexpr UINT dialog_tick_ms = 10;
constexpr unsigned max_yields = 100;
constexpr wchar_t class_name[] = L"OrvexHostWindow";

BOOL CALLBACK collect_shown(HWND window, LPARAM param) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

std::vector<HWND> shown_windows() {
    std::vector<HWND> shown;
    EnumWindows(collect_shown, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

// Tooltips come and go with the mouse; they are nothing a command opened.
bool is_tooltip(HWND window) {
    wchar_t name[32] = L"";
    GetClassNameW(window, name, 32);
    return lstrcmpiW(name, L"tooltips_class32") == 0;
}

}  // namespace

GuiLoop::GuiLoop(core::Host& host) : host_(host) {
    window_ = WindowBinding<GuiLoop>::create_message_window(class_name, this);
    host_.main_thread().set_wakeup([this] {
        if (!drain_posted_.exchange(true)) PostMessageW(window_, msg_drain, 0, 0);
    });
}

GuiLoop::~GuiLoop() {
    shutdown();
    DestroyWindow(window_);
}

void GuiLoop::shutdown() {
    if (!host_attached_) return;
    host_attached_ = false;
    host_.main_thread().set_wakeup(nullptr);
}

LRESULT GuiLoop::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case msg_drain:
            drain();
            return 0;
        case msg_next:
            next_command();
            return 0;
        case WM_TIMER:
            if (wparam == timer_wait) {
                KillTimer(window_, timer_wait);
                waiting_ = false;
                PostMessageW(window_, msg_next, 0, 0);
            } else if (wparam == timer_dialog) {
                dialog_tick();
            } else if (wparam == timer_grace) {
                // A modal loop ignored WM_QUIT: end the process, keeping what must be kept.
                KillTimer(window_, timer_grace);
                std::fputs("a modal loop did not end; the process ends now\n", stderr);
                std::fflush(stderr);
                if (emergency_save_) emergency_save_();
                std::fflush(stdout);
                ExitProcess(UINT(exit_code_));
            }
            return 0;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

void GuiLoop::drain() {
    drain_posted_ = false;
    if (!host_attached_) return;
    core::MainThreadQueue& queue = host_.main_thread();
    if (!queue.drain()) report_error("main-thread tasks did not finish: " + queue.error());
}

int GuiLoop::run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) deliver(msg);
    KillTimer(window_, timer_grace);
    return exit_code_;
}

void GuiLoop::deliver(MSG& msg) {
    if (pretranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool GuiLoop::pretranslate(MSG& msg) {
    for (auto& filter : filters_)
        if (filter(msg)) return true;
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    // A copy: a dialog may remove itself (or another) while handling the key.
    std::vector<HWND> dialogs = host_.modeless_dialogs().dialogs();
    for (HWND dialog : dialogs)
        if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) return true;
    return false;
}

void GuiLoop::quit(int code) {
    if (code > exit_code_) exit_code_ = code;
    if (quitting_) return;
    quitting_ = true;
    EndMenu();
    PostQuitMessage(exit_code_);
    SetTimer(window_, timer_grace, grace_ms, nullptr);
}

void GuiLoop::start_script(Runner& runner, std::vector<NumberedCommand> commands, Output out) {
    runner_ = &runner;
    commands_ = std::move(commands);
    out_ = std::move(out);
    PostMessageW(window_, msg_next, 0, 0);
}

void GuiLoop::wait(unsigned milliseconds) {
    waiting_ = true;
    SetTimer(window_, timer_wait, milliseconds ? milliseconds : 1, nullptr);
}

void GuiLoop::fail(const std::string& line) {
    if (out_) out_(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
    script_done_ = true;
    quit(2);
}

void GuiLoop::report_error(const std::string& text) {
    if (scripted()) return fail("error: " + text);
    std::fprintf(stderr, "error: %s\n", text.c_str());
    std::fflush(stderr);
    // Before its script runs, a scripted run prints the box after the first command.
    if (script_expected_) uMessageBox(nullptr, text.c_str(), "Orvex", MB_OK | MB_ICONERROR);
    else MessageBoxW(nullptr, widen(text).c_str(), L"Orvex", MB_OK | MB_ICONERROR);
}

void GuiLoop::next_command() {
    if (!runner_ || script_done_ || waiting_ || quitting_) return;
    if (hold_ && hold_()) {
        PostMessageW(window_, msg_next, 0, 0);
        return;
    }
    if (next_ == commands_.size()) {
        script_done_ = true;
        quit(0);
        return;
    }
    if (!running_.empty() && !running_.back().settled) {
        // The message posted before the running command came back inside it: a modal loop
        // runs. The timer carries the script on from here (it leaves the queue empty, so
        // the loop can show its window).
        Running& running = running_.back();
        running.waiting = true;
        running.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dialog_wait_ms);
        SetTimer(window_, timer_dialog, dialog_tick_ms, nullptr);
        return;
    }
    // What the last command posted (a WM_CLOSE that an edit posts for Esc, a task's wake-up)
    // is handled before the next command runs, as a person's next input would come after it.
    // A bounded number of turns, so that a window that keeps posting cannot stop the script.
    if (yields_ < max_yields && (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE)) {
        ++yields_;
        PostMessageW(window_, msg_next, 0, 0);
        return;
    }
    yields_ = 0;
    const NumberedCommand& command = commands_[next_++];
    running_.push_back(Running{shown_windows(), false, false, {}});
    PostMessageW(window_, msg_next, 0, 0);
    try {
        runner_->execute(command.text);
    } catch (const std::exception& e) {
        fail("line " + std::to_string(command.line) + ": " + e.what());
    }
    const Running done = running_.back();
    running_.pop_back();
    if (done.waiting && !done.settled) {
        // Its loop ended before a window came: the script goes on after it.
        KillTimer(window_, timer_dialog);
        PostMessageW(window_, msg_next, 0, 0);
    }
}

bool GuiLoop::new_window_shown(const Running& running) const {
    for (HWND window : shown_windows()) {
        if (!IsWindowEnabled(window) || is_tooltip(window)) continue;
        if (std::find(running.shown_before.begin(), running.shown_before.end(), window) == running.shown_before.end())
            return true;
    }
    return false;
}

void GuiLoop::dialog_tick() {
    // A timer message comes only when no other message is waiting: the loop is idle.
    if (running_.empty() || !running_.back().waiting || running_.back().settled || quitting_) {
        KillTimer(window_, timer_dialog);
        return;
    }
    if (hold_ && hold_()) return;  // a menu being answered; its command returns when it closes
    Running& running = running_.back();
    if (!new_window_shown(running)) {
        if (std::chrono::steady_clock::now() < running.deadline) return;
        if (out_) out_("no dialog came up within " + std::to_string(dialog_wait_ms) + " ms");
    }
    running.settled = true;
    KillTimer(window_, timer_dialog);
    PostMessageW(window_, msg_next, 0, 0);
}

}  // namespace orvex::app
