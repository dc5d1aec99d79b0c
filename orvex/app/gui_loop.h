#pragma once
// The GUI host's message loop and the hidden window that serves it:
//   - main-thread tasks are drained when one is posted (the queue's wake-up posts a message
//     to the hidden window), so they also run inside modal loops of dialogs and menus;
//   - modeless dialogs registered with the host get IsDialogMessage;
//   - a script runs one command per posted message. The message for the next command is
//     posted before a command runs; when it arrives while that command is still running, a
//     modal loop (a dialog's or a menu's) has started inside it. The script then holds until
//     a new window of the process is visible and the loop is idle (a timer of its own fires,
//     which happens only once no other message is waiting), or until dialog_wait_ms have
//     passed, when it prints "no dialog came up within <ms> ms"; then it goes on inside
//     that loop. A command that returns at once pays no wait. Messages a command posted
//     (an edit's WM_CLOSE for Esc, a task's wake-up) are handled before the next command
//     runs. `wait MS` holds the script for MS milliseconds of real time.
// The run ends when the main window closes, when the script ends (exit code 0), or when a
// command fails (exit code 2); a modal loop that does not end on WM_QUIT within five
// seconds ends the process after saving the configuration.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "orvex/app/options.h"
#include "orvex/app/window_binding.h"

namespace orvex::core {
class Host;
}

namespace orvex::app {

class Runner;

class GuiLoop {
public:
    using Output = std::function<void(const std::string&)>;

    explicit GuiLoop(core::Host& host);
    ~GuiLoop();
    GuiLoop(const GuiLoop&) = delete;
    GuiLoop& operator=(const GuiLoop&) = delete;

    // Runs until the run ends; answers the exit code.
    int run();
    // Ends the run with `code` (the highest code asked for wins).
    void quit(int code);
    bool quitting() const { return quitting_; }

    // Keys and other messages a part takes before the dialogs and the window see them.
    void add_pretranslate(std::function<bool(MSG&)> filter) { filters_.push_back(std::move(filter)); }
    // What the loop does with a message before dispatching it: the parts' filters, then the
    // registered dialogs' navigation for keys. True when one of them took it.
    bool pretranslate(MSG& msg);
    // A message a command took from the queue (a key it posted), handled as the loop
    // handles what it takes.
    void deliver(MSG& msg);
    // Called when the five-second grace for ending modal loops has passed, before the
    // process ends: saves what must survive.
    void set_emergency_save(std::function<void()> save) { emergency_save_ = std::move(save); }

    // Scripts. A run that will be scripted says so first, so that what goes wrong before
    // the script starts is shown as a box the seam answers, not one that waits for a person.
    void expect_script() { script_expected_ = true; }
    void start_script(Runner& runner, std::vector<NumberedCommand> commands, Output out);
    bool scripted() const { return runner_ != nullptr; }
    void wait(unsigned milliseconds);
    // Prints `line` and ends the run with exit code 2; no further command runs.
    void fail(const std::string& line);
    // While `hold` answers true the next command waits (a pop-up menu is being answered).
    void set_hold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // Report of an error caught at a window-procedure boundary.
    void report_error(const std::string& text);

    HWND window() const { return window_; }
    // Lets go of the host (before it goes); tasks posted later wake nothing.
    void shutdown();

private:
    friend struct WindowBinding<GuiLoop>;
    bool ready() const { return true; }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void drain();
    void next_command();
    void dialog_tick();

    // A running command of the script, innermost last (a command may run inside the modal
    // loop of the one before it).
    struct Running {
        std::vector<HWND> shown_before;  // visible top-level windows of the process
        bool waiting = false;            // its loop has started; no window has come yet
        bool settled = false;            // the script goes on inside its loop
        std::chrono::steady_clock::time_point deadline;
    };
    bool new_window_shown(const Running& running) const;

    core::Host& host_;
    bool host_attached_ = true;
    HWND window_ = nullptr;
    std::atomic<bool> drain_posted_{false};
    std::vector<std::function<bool(MSG&)>> filters_;
    std::function<void()> emergency_save_;
    std::function<bool()> hold_;
    int exit_code_ = 0;
    bool quitting_ = false;

    Runner* runner_ = nullptr;
    bool script_expected_ = false;
    std::vector<NumberedCommand> commands_;
    size_t next_ = 0;
    Output out_;
    bool waiting_ = false;
    bool script_done_ = false;
    std::vector<Running> running_;
    unsigned yields_ = 0;  // turns the next command has let posted messages go first
};

// How long a command that started a modal loop may take to show its window.
constexpr unsigned dialog_wait_ms = 5000;

}  // namespace orvex::app
