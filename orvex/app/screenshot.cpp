/*
 * Captures a window's client area into a PNG file through GDI and GDI+. save_client_png checks
 * that the window is shown, forces a full repaint, and copies the client pixels with BitBlt into a
 * Capture's 24-bit DIB section. Capture::save then wraps those same bits in a GDI+ Bitmap and
 * encodes them with the encoder whose MIME type is image/png. GDI+ has to be started, by a GdiPlus
 * object living across the call, before a screenshot is saved.
 */
#include "orvex/app/screenshot.h"

#include <objidl.h>
// GDI+ needs min/max in scope, as windows.h defines them without NOMINMAX.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <stdexcept>
#include <vector>

#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

CLSID png_encoder() {
    // The encoder list is asked for its size first and then filled into a byte buffer, because
    // each ImageCodecInfo is followed by the strings it points to.
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    // A size of 0 is caught before the buffer is used as an array of codecs.
    if (size == 0 || Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        throw std::runtime_error("GDI+ has no image encoders");
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png") return codecs[i].Clsid;
    throw std::runtime_error("GDI+ has no PNG encoder");
}

// Owns a screen DC, a 24-bit section and the memory DC it is selected into.
class Capture {
public:
    Capture(int width, int height) : width_(width), height_(height) {
        info_.bmiHeader.biSize = sizeof info_.bmiHeader;
        info_.bmiHeader.biWidth = width;
        // A positive height makes the rows bottom-up; a negative one would make them top-down.
        info_.bmiHeader.biHeight = height;  // bottom-up, as GDI+ expects from a BITMAPINFO
        info_.bmiHeader.biPlanes = 1;
        info_.bmiHeader.biBitCount = 24;
        info_.bmiHeader.biCompression = BI_RGB;
        memory_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(memory_, &info_, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (!memory_ || !bitmap_) throw std::runtime_error("cannot make a bitmap for the screenshot");
        // The previous object is kept because a bitmap still selected into a DC cannot be deleted;
        // the destructor selects it back first.
        previous_ = SelectObject(memory_, bitmap_);
    }
    ~Capture() {
        SelectObject(memory_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(memory_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    HDC dc() const { return memory_; }
    void save(const std::string& path) {
        // Pending GDI work, the BitBlt above all, has to reach the section's bits before GDI+
        // reads them.
        GdiFlush();
        Gdiplus::Bitmap image(&info_, bits_);
        CLSID encoder = png_encoder();
        if (image.Save(widen(path).c_str(), &encoder, nullptr) != Gdiplus::Ok)
            throw std::runtime_error("cannot write " + path);
    }

private:
    int width_, height_;
    BITMAPINFO info_{};
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

}  // namespace

GdiPlus::GdiPlus() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

GdiPlus::~GdiPlus() {
    // The token stays 0 when startup did not set it, and shutdown runs only with a token.
    if (token_) Gdiplus::GdiplusShutdown(token_);
}

void save_client_png(HWND window, const std::string& path) {
    // A minimised top-level window has nothing on screen to copy, even if the child itself is
    // visible.
    if (!IsWindow(window) || !IsWindowVisible(window) || IsIconic(GetAncestor(window, GA_ROOT)))
        throw std::runtime_error("the window is not shown");
    // RDW_UPDATENOW paints the window and all its children synchronously, so the copy sees current
    // content.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT client;
    GetClientRect(window, &client);
    // An empty client area is refused before any bitmap is made.
    if (client.right <= 0 || client.bottom <= 0) throw std::runtime_error("the window has no client area");
    Capture capture(client.right, client.bottom);
    HDC screen = GetDC(window);
    // GetDC gives the client area's DC, so source origin 0,0 is the client's top-left corner.
    BitBlt(capture.dc(), 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
    capture.save(path);
}

}  // namespace orvex::app
