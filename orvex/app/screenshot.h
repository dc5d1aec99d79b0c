#pragma once
// Screenshots through GDI+: the client area of a window, exactly, as a 24-bit PNG file.
// The window must be visible; it is painted first.
#include <windows.h>

#include <string>

namespace orvex::app {

// Starts GDI+ for the lifetime of the object.
class GdiPlus {
public:
    GdiPlus();
    ~GdiPlus();
    GdiPlus(const GdiPlus&) = delete;
    GdiPlus& operator=(const GdiPlus&) = delete;

private:
    ULONG_PTR token_ = 0;
};

// Throws std::runtime_error when the window is not visible or the file cannot be written.
void save_client_png(HWND window, const std::string& path);

}  // namespace orvex::app
