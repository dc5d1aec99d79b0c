#pragma once
// The host's utility library `shared`: UTF-8 versions of Windows dialog, message-box, shell
// and file-dialog calls, the UTF-8 comparison, the font description and the modal-dialog
// guard. Texts go in and out as UTF-8 and are converted at the UTF-16 Windows calls.
//
// The portable functions (stricmp_utf8 and t_font_description's layout) build natively too;
// everything that touches Windows exists in the win32 build only (shared.dll).
#include <cstddef>
#include <cstdint>

#include "host/string_out.h"

#if defined(_WIN32)
#include <windows.h>
// HDROP; WIN32_LEAN_AND_MEAN leaves the shell declarations out of windows.h.
#include <shellapi.h>
#if defined(ORVEX_SHARED_BUILD)
#define SHARED_EXPORT __declspec(dllexport)
#else
#define SHARED_EXPORT __declspec(dllimport)
#endif
#else
#define SHARED_EXPORT
#endif

// Negative, 0 or positive; letter case ignored (code point by code point, simple case folding).
SHARED_EXPORT int stricmp_utf8(const char* a, const char* b);

// The host's 76-byte font description: height first, face name (UTF-8, zero-terminated)
// from byte 10. Stored and copied as an opaque block by the components.
#pragma pack(push, 1)
struct SHARED_EXPORT t_font_description {
    int32_t m_height = 0;        // LOGFONT height (negative: character height in pixels)
    uint16_t m_weight = 400;     // 4
    uint8_t m_italic = 0;        // 6
    uint8_t m_charset = 1;       // 7  DEFAULT_CHARSET
    uint8_t m_quality = 0;       // 8
    uint8_t m_pitch_family = 0;  // 9
    char m_facename[66] = {};    // 10

#if defined(_WIN32)
    HFONT create() const;  // caller owns the font
    static t_font_description g_from_font(HFONT font);
    static t_font_description g_from_logfont(const LOGFONTW& lf);
    // Font picker owned by `owner`; true (and this description replaced) when accepted.
    bool popup_dialog(HWND owner);
#endif
};
#pragma pack(pop)
static_assert(sizeof(t_font_description) == 76, "t_font_description is 76 bytes");

#if defined(_WIN32)
SHARED_EXPORT int uMessageBox(HWND parent, const char* text, const char* caption, UINT flags);
SHARED_EXPORT bool uGetDlgItemText(HWND dialog, UINT id, orvex::string_out& out);
SHARED_EXPORT bool uSetDlgItemText(HWND dialog, UINT id, const char* text);
SHARED_EXPORT LRESULT uSendDlgItemMessageText(HWND dialog, UINT id, UINT msg, WPARAM wp, const char* text);
// Above 32 on success, as ShellExecute.
SHARED_EXPORT HINSTANCE uShellExecute(HWND parent, const char* verb, const char* file, const char* parameters,
                                      const char* directory, int show);
// Stops the host with an internal-error report.
[[noreturn]] SHARED_EXPORT void uBugCheck();
SHARED_EXPORT bool uChooseColor(DWORD* color, HWND parent, DWORD* custom_colors16);
// `filters` is "Name|pattern|Name|pattern"; nonzero when a path was chosen (into `out`).
SHARED_EXPORT int uGetOpenFileName(HWND parent, const char* filters, int filter_index, const char* default_ext,
                                   const char* title, const char* folder, orvex::string_out& out, bool save);
// Nonzero when a path came back. Index 0xFFFFFFFF answers the number of files, as DragQueryFile.
SHARED_EXPORT UINT uDragQueryFile(HDROP drop, UINT index, orvex::string_out& out);
SHARED_EXPORT bool ModalDialog_CanCreateNew();
SHARED_EXPORT void ModalDialog_PokeExisting();

// Test seam, for tests and the headless runner only. While enabled, message boxes, file
// dialogs, the colour and font pickers and the modal guard are answered from a script
// instead of showing real dialogs, and every call is recorded as one line: the function
// name and its arguments separated by tabs, null texts written as "(null)", e.g.
//   "uMessageBox\tUnsupported format or corrupted file\tQuenby\t16"
//   "uGetOpenFileName\tAll files|*.*|Configuration files (*.cfg)|*.cfg\t1\tcfg\t(null)\t(null)\t0"
// A call with no scripted answer left answers as if the user cancelled (message box: IDCANCEL).
// Answers of each kind are taken in the order given. The records, field by field:
//   uMessageBox                       text, caption, flags (decimal)
//   uGetOpenFileName                  filters, filter index, default extension, title, folder, save (0/1)
//   uChooseColor                      the colour passed in, 8 hex digits (00BBGGRR)
//   t_font_description::popup_dialog  face name, height
//   uShellExecute                     verb, file, parameters, folder, show mode
//   ModalDialog_CanCreateNew, ModalDialog_PokeExisting, uBugCheck   (no fields)
// A tab, CR or LF inside a text is written as \t, \r or \n, so each record stays one line.
// uShellExecute with no scripted result makes the real call.
SHARED_EXPORT void shared_seam_enable(bool enabled);
SHARED_EXPORT bool shared_seam_enabled();
SHARED_EXPORT void shared_seam_reset();  // clears answers and records
SHARED_EXPORT void shared_seam_answer_message_box(int button);
SHARED_EXPORT void shared_seam_answer_file_dialog(const char* path);  // null: cancelled
SHARED_EXPORT void shared_seam_answer_color(bool accepted, DWORD color);
SHARED_EXPORT void shared_seam_answer_font(bool accepted, const t_font_description* font);
SHARED_EXPORT void shared_seam_set_modal_guard(bool can_create_new);  // default true
SHARED_EXPORT void shared_seam_answer_shell_execute(int result);      // default: real call
SHARED_EXPORT size_t shared_seam_record_count();
SHARED_EXPORT const char* shared_seam_record(size_t index);
#endif
