#pragma once
// Binds a window to the object that created it (the creation parameter) and hands each of
// its messages to that object's handle(). Exceptions stop here, at the Win32 boundary, and
// go to the object's report_error(). Messages that arrive before the object is ready (its
// ready() answers false, e.g. while its constructor is still making child windows) get the
// default handling.
//
//   class Thing {
//       friend struct WindowBinding<Thing>;
//       HWND window_;  bool ready() const;  LRESULT handle(UINT, WPARAM, LPARAM);
//       void report_error(const std::string&);
//   };
//   wc.lpfnWndProc = WindowBinding<Thing>::procedure;  CreateWindowExW(..., this);
#include <windows.h>

#include <exception>
#include <string>

namespace orvex::app {

template <class T>
struct WindowBinding {
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
            created->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        }
        auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self || !self->ready()) return DefWindowProcW(window, message, wparam, lparam);
        try {
            return self->handle(message, wparam, lparam);
        } catch (const std::exception& e) {
            self->report_error(e.what());
        } catch (...) {
            self->report_error("unknown error");
        }
        return 0;
    }

    // A message-only window of `class_name` (registered here, once per process) bound to
    // `self`; null when it cannot be made.
    static HWND create_message_window(const wchar_t* class_name, T* self) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = class_name;
        RegisterClassW(&wc);
        return CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, self);
    }
};

}  // namespace orvex::app
