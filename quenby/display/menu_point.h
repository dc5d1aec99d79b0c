#pragma once
// Where the component's pop-up menus open.
#include <windows.h>

namespace quenby {

// A point on no monitor moves horizontally into the nearest monitor's work area.
inline POINT onto_monitor(POINT pt) {
    if (MonitorFromPoint(pt, MONITOR_DEFAULTTONULL)) return pt;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info)) {
        if (pt.x < info.rcWork.left) pt.x = info.rcWork.left;
        if (pt.x >= info.rcWork.right) pt.x = info.rcWork.right - 1;
    }
    return pt;
}

}  // namespace quenby
