#pragma once
// Forward declarations of the few Windows types that host interfaces carry, so that portable
// code can include those interfaces without windows.h. They match windows.h under STRICT.
struct HWND__;
typedef HWND__* HWND;
struct HMENU__;
typedef HMENU__* HMENU;
struct HFONT__;
typedef HFONT__* HFONT;
struct tagPOINT;        // POINT
struct tagLOGFONTW;     // LOGFONTW
