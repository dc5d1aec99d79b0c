#pragma once
// GDI ownership: an owning handle per kind and a selection guard that puts the previous
// object back. Declare the owner before the guard so the selection is undone first.
#include <windows.h>

#include <utility>

namespace quenby {

template <class H>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(H handle) : handle_(handle) {}
    GdiObject(GdiObject&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
    GdiObject& operator=(GdiObject&& o) noexcept {
        GdiObject(std::move(o)).swap(*this);
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    ~GdiObject() {
        if (handle_) DeleteObject(handle_);
    }

    H get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void swap(GdiObject& o) noexcept { std::swap(handle_, o.handle_); }

private:
    H handle_ = nullptr;
};

using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;

// Selects an object into a device context for the guard's lifetime.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    ~SelectGuard() {
        if (previous_) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A device-independent section of width x height, top row first.
inline BITMAPINFO section_info(int width, int height, WORD bit_count) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bit_count;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A memory device context with its own bitmap selected: the back buffer and the bar image.
// Destroyed in the order that frees everything: bitmap deselected, bitmap, then the context.
class Surface {
public:
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() { reset(); }

    // A bitmap compatible with `like`, or a 24-bit section when that cannot be made. False
    // (and nothing kept) when both fail.
    bool create(HDC like, int width, int height) { return make(like, width, height, true, 24); }
    // A section of `bit_count` bits per pixel whose pixels bits() answers; false (and nothing
    // kept) when it cannot be made.
    bool create_section(HDC like, int width, int height, WORD bit_count) {
        return make(like, width, height, false, bit_count);
    }

    void reset() {
        if (!dc_) return;
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        dc_ = nullptr;
        bitmap_ = nullptr;
        previous_ = nullptr;
        bits_ = nullptr;
        bit_count_ = 0;
        width_ = height_ = 0;
    }

    HDC dc() const { return dc_; }
    // The pixels of a section made by create_section, top row first; null otherwise.
    void* bits() const { return bits_; }
    // Bits per pixel of a section made by create_section; 0 otherwise.
    int bit_count() const { return bit_count_; }
    int width() const { return width_; }
    int height() const { return height_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    bool make(HDC like, int width, int height, bool compatible_first, WORD section_bits) {
        reset();
        if (width <= 0 || height <= 0) return false;
        HDC dc = CreateCompatibleDC(like);
        if (!dc) return false;
        HBITMAP bitmap = compatible_first ? CreateCompatibleBitmap(like, width, height) : nullptr;
        void* bits = nullptr;
        if (!bitmap) {
            const BITMAPINFO info = section_info(width, height, section_bits);
            bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        }
        if (!bitmap || (!compatible_first && !bits)) {
            if (bitmap) DeleteObject(bitmap);
            DeleteDC(dc);
            return false;
        }
        dc_ = dc;
        bitmap_ = bitmap;
        previous_ = SelectObject(dc_, bitmap_);
        SelectObject(dc_, GetStockObject(DC_BRUSH));
        bits_ = compatible_first ? nullptr : bits;
        bit_count_ = compatible_first ? 0 : section_bits;
        width_ = width;
        height_ = height;
        return true;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
    int bit_count_ = 0;
    int width_ = 0, height_ = 0;
};

// One solid rectangle, with the context's own brush colour: no brush is made, and a pattern
// copy costs far less than an opaque text output of no characters. Surfaces select that
// brush when they are made.
inline void fill(HDC dc, int x, int y, int width, int height, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    PatBlt(dc, x, y, width, height, PATCOPY);
}

}  // namespace quenby
