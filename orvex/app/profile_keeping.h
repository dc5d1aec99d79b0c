#pragma once
// When the host saves its profile (orvex/app/profile.h), and the playlists as one of its
// entries.
//
// The windows and the components do not announce every change (an element's configuration,
// a component's own settings), so the GUI host asks for the bytes at a quiet moment after
// anything a person or a script did: each key or button release, wheel turn and runner
// command arms one timer, and when it fires (kSaveDelayMs after the last of them) the profile
// writes what differs. A burst of changes costs one save, and a host left alone wakes for
// nothing. While a component's modeless dialog is open, its changes are previews until the
// dialog's OK, so the save waits until it closes, unless the change was confirmed (the
// preferences' OK and Apply). The session's end and the console's close save at once.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "orvex/app/profile.h"

namespace orvex::core {
class Host;
class PlaylistManager;
}  // namespace orvex::core

namespace orvex::app {

constexpr const char* playlists_entry = "host-playlists";

// Restores the stored playlists (a damaged entry is noticed and kept aside) and makes them
// a source of the profile, made again only after they changed.
void keep_playlists(Profile& profile, core::PlaylistManager& playlists);

class SaveScheduler {
public:
    // `failed` tells a person what could not be saved (once, until a save succeeds again);
    // `previewing` answers whether unconfirmed changes may be on screen.
    SaveScheduler(Profile& profile, std::function<void(const std::string&)> failed, std::function<bool()> previewing);
    ~SaveScheduler();
    SaveScheduler(const SaveScheduler&) = delete;
    SaveScheduler& operator=(const SaveScheduler&) = delete;

    void request();
    void request_confirmed();
    // Saves now; answers whether everything was kept.
    bool save_now();
    // Runs `task` on this thread's message loop (from any thread).
    void post(std::function<void()> task);

    HWND window() const { return window_; }

    static constexpr UINT kSaveDelayMs = 500;

private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK message_hook(int code, WPARAM wparam, LPARAM lparam);
    void timer();

    Profile& profile_;
    std::function<void(const std::string&)> failed_;
    std::function<bool()> previewing_;
    HWND window_ = nullptr;
    HHOOK hook_ = nullptr;
    bool confirmed_ = false;
    bool failing_ = false;  // the last save failed and was told
};

// Saves when the console the host runs in is closed, or the user logs off or presses
// Ctrl+C: the handler runs on a thread of its own, so it asks the main thread through
// `request` and waits (at most a few seconds, as the system allows) until done() is called.
class ConsoleClose {
public:
    explicit ConsoleClose(std::function<void()> request);
    ~ConsoleClose();
    ConsoleClose(const ConsoleClose&) = delete;
    ConsoleClose& operator=(const ConsoleClose&) = delete;

    // Whether a close was asked for (for a loop that polls between its steps).
    bool asked() const { return asked_; }
    // The main thread has saved: the handler may let the process end.
    void done();

private:
    static BOOL WINAPI handler(DWORD event);
    std::function<void()> request_;
    HANDLE saved_ = nullptr;
    std::atomic<bool> asked_{false};
};

}  // namespace orvex::app
