#pragma once
// Saves what a window shows on screen (its client area) as a 24-bit PNG through GDI+.
#include <windows.h>
// GDI+ needs the COM declarations that the lean Windows header leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <string>

namespace orvex::test_gui {

// False when the window cannot be copied or the file cannot be written.
inline bool save_png(HWND window, const std::wstring& path) {
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    bool saved = false;
    {
        HDC screen = GetDC(window);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        {
            Gdiplus::Bitmap image(bitmap, nullptr);
            CLSID png{};
            UINT count = 0, size = 0;
            Gdiplus::GetImageEncodersSize(&count, &size);
            std::string buffer(size, '\0');
            auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
            Gdiplus::GetImageEncoders(count, size, codecs);
            for (UINT i = 0; i < count; ++i)
                if (std::wstring(codecs[i].MimeType) == L"image/png") png = codecs[i].Clsid;
            saved = image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
        }
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(window, screen);
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

// Width and height of a PNG file as GDI+ decodes it; 0, 0 when it does not decode.
inline SIZE png_size(const std::wstring& path) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    SIZE out{0, 0};
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return out;
    {
        Gdiplus::Bitmap image(path.c_str());
        if (image.GetLastStatus() == Gdiplus::Ok) out = SIZE{LONG(image.GetWidth()), LONG(image.GetHeight())};
    }
    Gdiplus::GdiplusShutdown(token);
    return out;
}

}  // namespace orvex::test_gui
