#pragma once
// Pictures of a part of the screen for people: what several windows show together (a view
// with its tooltip, a dialog with its frame), saved as a 24-bit PNG through GDI+.
#include <windows.h>
// GDI+ needs the COM declarations that the lean Windows header leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace quenby::test {

// False when the screen cannot be copied or the file cannot be written.
inline bool save_screen_png(const RECT& area, const std::wstring& path) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return false;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    bool saved = false;
    {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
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
        ReleaseDC(nullptr, screen);
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

// Where pictures go: ORVEX_SCREENSHOT_DIR, or the temporary folder.
inline std::wstring picture_folder() {
    const char* dir = std::getenv("ORVEX_SCREENSHOT_DIR");
    return dir ? std::wstring(dir, dir + std::strlen(dir)) : std::filesystem::temp_directory_path().wstring();
}

// "_96dpi" and the like, for the pictures' names.
inline std::wstring dpi_suffix() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return L"_" + std::to_wstring(dpi) + L"dpi";
}

}  // namespace quenby::test
