#include "orvex/app/gui_loop.h"

#include <cstdio>
#include <exception>

#include "orvex/app/runner.h"
#include "orvex/app/win_text.h"
#include "orvex/app/window_binding.h"
#include "orvex/core/host.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/modeless_dialogs.h"

namespace orvex::app {

namespace {

constexpr UINT msg_drain = WM_APP + 1;
constexpr UINT msg_next = WM_APP + 2;
constexpr UINT_PTR timer_wait = 1;
constexpr UINT_PTR timer_grace = 2;
constexpr UINT grace_ms = 5000;
constexpr wchar_t class_name[] = L"OrvexHostWindow";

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
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (pretranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(window_, timer_grace);
    return exit_code_;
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
    MessageBoxW(nullptr, widen(text).c_str(), L"Orvex", MB_OK | MB_ICONERROR);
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
    const NumberedCommand& command = commands_[next_++];
    PostMessageW(window_, msg_next, 0, 0);
    try {
        runner_->execute(command.text);
    } catch (const std::exception& e) {
        fail("line " + std::to_string(command.line) + ": " + e.what());
    }
}

}  // namespace orvex::app
