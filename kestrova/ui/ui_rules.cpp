#include "kestrova/ui/ui_rules.h"

namespace kestrova {

bool clamp_rect_to(ScreenRect& rect, const ScreenRect& screen) {
    const ScreenRect before = rect;
    auto shift_x = [&](long dx) { rect.left += dx, rect.right += dx; };
    auto shift_y = [&](long dy) { rect.top += dy, rect.bottom += dy; };
    if (rect.left < screen.left) shift_x(screen.left - rect.left);
    if (rect.right > screen.right) shift_x(screen.right - rect.right);
    if (rect.top < screen.top) shift_y(screen.top - rect.top);
    if (rect.bottom > screen.bottom) shift_y(screen.bottom - rect.bottom);
    return !(rect == before);
}

uint32_t parse_unsigned32(std::string_view text) {
    if (text.empty()) return 0;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + uint64_t(c - '0');
        if (value > UINT32_MAX) return 0;
    }
    return uint32_t(value);
}

}  // namespace kestrova
