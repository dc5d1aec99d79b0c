// Whole texts in the host's own windows at 96, 120, 144 and 192 dpi: the main window with its
// playlist view and status bar, the Panels window and the preferences dialog. Every push
// button's text fits inside its frame, every list column its header and its cells, every combo
// box its longest item beside the arrow, every tab its name, every label its text, and the
// status bar its font.
//
// Wine takes the system's dpi from the registry (HKCU\Control Panel\Desktop, LogPixels) when
// a process starts, so the case sets it and runs this program again, the measuring case alone,
// at each dpi; the program carries the host's manifest, so it is as dpi aware as orvex.exe. The
// same run shows the real orvex.exe at each dpi, with kestrova's page in its preferences, and
// keeps the pictures (ORVEX_SCREENSHOT_DIR, or a temporary folder).
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/playlist.h"
#include "orvex/app/component_set.h"
#include "orvex/app/config_store.h"
#include "orvex/app/dpi.h"
#include "orvex/app/main_window.h"
#include "orvex/app/panels_window.h"
#include "orvex/app/playlist_view.h"
#include "orvex/app/preferences_dialog.h"
#include "orvex/app/win_text.h"
#include "orvex/core/host.h"
#include "orvex/core/library.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/core/playlist_manager.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

using Cuts = std::vector<std::string>;
// The outer case sets this for its child run; the measuring case reads it to learn which dpi its
// windows must have.
constexpr const char* dpi_variable = "ORVEX_TEXT_FIT_DPI";
constexpr const wchar_t desktop_key[] = L"Control Panel\\Desktop";
// Handed to the host's "prefs open" script command so the preferences open on this page.
constexpr const char* kestrova_page = "{54B6686C-86BF-4224-8148-18B7C8D5C719}";

// Dispatches everything queued without waiting, so newly shown windows finish their sizing and
// layout messages before anything is measured.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring class_of(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

HFONT font_of(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

// The size `text` takes in `window`'s font, drawn with `format` into `width` pixels.
SIZE text_size(HWND window, const std::wstring& text, int width, UINT format) {
    // With DT_CALCRECT nothing is drawn and DrawTextW only sets the rectangle: a width of 0 with
    // DT_SINGLELINE gives one line's width, while a real width with DT_WORDBREAK wraps there and
    // gives the height of all lines.
    HDC dc = GetDC(window);
    // The control's own font must be in the DC, or the DC's default font would be measured; the
    // old one goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, font_of(window));
    RECT need{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &need, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return SIZE{need.right, need.bottom};
}

// One extra character for the terminator, then the string is cut to the count actually copied.
std::wstring text_of(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

std::string name_of(HWND window, const std::wstring& text) {
    return narrow(class_of(window)) + " \"" + narrow(text) + "\"";
}

// Records only failures, so a window where everything fits yields an empty list, and a failing
// EXPECT_EQ prints each line.
void check(Cuts& cuts, bool fits, const std::string& what, int need, int has) {
    if (fits) return;
    std::ostringstream line;
    line << what << ": needs " << need << ", has " << has;
    cuts.push_back(line.str());
}

// Check boxes, radio buttons and group boxes share the Button class; only push buttons are
// measured.
void check_button(HWND button, UINT dpi, Cuts& cuts) {
    const LONG kind = GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) return;
    RECT client;
    GetClientRect(button, &client);
    // The frame and the focus rectangle keep two edges on every side of the text.
    const int margin = 2 * metric_for(SM_CXEDGE, dpi);
    const std::wstring text = text_of(button);
    const SIZE need = text_size(button, text, 0, DT_SINGLELINE);
    // With 2-pixel edges the margin is 4, so a text 60 pixels wide needs a client width of 68, and
    // its height needs 8 more pixels.
    check(cuts, need.cx + 2 * margin <= client.right, name_of(button, text) + " width", need.cx + 2 * margin, client.right);
    check(cuts, need.cy + 2 * margin <= client.bottom, name_of(button, text) + " height", need.cy + 2 * margin,
          client.bottom);
}

// Measures each header title with the header's font and each of the first 20 cells with the list's
// font, both against the column's width with three edges per side.
void check_list(HWND list, UINT dpi, Cuts& cuts) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const int margin = 3 * metric_for(SM_CXEDGE, dpi);
    const int rows = std::min(int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), 20);
    for (int c = 0; c < columns; ++c) {
        wchar_t title[128] = L"";
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 128;
        SendMessageW(header, HDM_GETITEMW, WPARAM(c), reinterpret_cast<LPARAM>(&item));
        RECT r;
        SendMessageW(header, HDM_GETITEMRECT, WPARAM(c), reinterpret_cast<LPARAM>(&r));
        const int need = text_size(header, title, 0, DT_SINGLELINE | DT_NOPREFIX).cx + 2 * margin;
        check(cuts, need <= r.right - r.left, "column \"" + narrow(title) + "\"", need, r.right - r.left);
        for (int row = 0; row < rows; ++row) {
            wchar_t cell[256] = L"";
            LVITEMW get{};
            get.iSubItem = c;
            get.pszText = cell;
            get.cchTextMax = 256;
            SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&get));
            RECT label{};
            // LVM_GETSUBITEMRECT takes the subitem in top and the part wanted in left; LVIR_LABEL
            // asks for the text area alone.
            label.top = c;
            label.left = LVIR_LABEL;
            SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&label));
            // The list view keeps a few pixels on either side of a cell's text.
            const int cell_need = text_size(list, cell, 0, DT_SINGLELINE | DT_NOPREFIX).cx + 2 * margin;
            check(cuts, cell_need <= label.right - label.left,
                  "cell " + std::to_string(row) + " of \"" + narrow(title) + "\" \"" + narrow(cell) + "\"", cell_need,
                  label.right - label.left);
        }
    }
}

// Every item must fit beside the drop-down arrow, taken as a scroll bar's width, plus two edges:
// with a 17-pixel arrow and 2-pixel edges, a 100-pixel item needs a client width of 121.
void check_combo(HWND combo, UINT dpi, Cuts& cuts) {
    RECT client;
    GetClientRect(combo, &client);
    const int items = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < items; ++i) {
        std::wstring text(size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        text.resize(size_t(SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()))));
        const int need = text_size(combo, text, 0, DT_SINGLELINE | DT_NOPREFIX).cx + metric_for(SM_CXVSCROLL, dpi) +
                         2 * metric_for(SM_CXEDGE, dpi);
        check(cuts, need <= client.right, name_of(combo, text), need, client.right);
    }
}

// A tab needs its name plus two edges in width, must end inside the control's client area, and
// must be at least as tall as its text.
void check_tabs(HWND tabs, UINT dpi, Cuts& cuts) {
    RECT client;
    GetClientRect(tabs, &client);
    for (int i = 0, n = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)); i < n; ++i) {
        wchar_t text[128] = L"";
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        RECT r;
        SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        const SIZE need = text_size(tabs, text, 0, DT_SINGLELINE);
        check(cuts, need.cx + 2 * metric_for(SM_CXEDGE, dpi) <= r.right - r.left, "tab \"" + narrow(text) + "\" width",
              need.cx, r.right - r.left);
        // On a failed height the report shows the larger of text height and tab bottom against the
        // smaller of client height and tab height.
        check(cuts, r.bottom <= client.bottom && need.cy <= r.bottom - r.top, "tab \"" + narrow(text) + "\" height",
              std::max<int>(need.cy, r.bottom), std::min<int>(client.bottom, r.bottom - r.top));
    }
}

// Wraps the text at the label's own width; it fits when the wrapped text needs no more than the
// client area. Labels without text are skipped, and the report shows heights even when the width
// fails.
void check_label(HWND label, Cuts& cuts) {
    RECT client;
    GetClientRect(label, &client);
    const std::wstring text = text_of(label);
    if (text.empty()) return;
    const SIZE need = text_size(label, text, client.right, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
    check(cuts, need.cx <= client.right && need.cy <= client.bottom, name_of(label, text), need.cy, client.bottom);
}

// The client height must hold one single-line height of the status bar's font.
void check_status(HWND status, Cuts& cuts) {
    RECT client;
    GetClientRect(status, &client);
    const SIZE need = text_size(status, L"Ag", 0, DT_SINGLELINE);
    check(cuts, need.cy <= client.bottom, "status bar height", need.cy, client.bottom);
}

// EnumChildWindows visits every descendant, so controls on dialog pages are reached without
// recursion; hidden ones are skipped. Button, ComboBox and Static are matched case-insensitively,
// the common-control classes exactly, and returning TRUE keeps the walk going.
BOOL CALLBACK check_child(HWND child, LPARAM param) {
    auto& [dpi, cuts] = *reinterpret_cast<std::pair<UINT, Cuts*>*>(param);
    if (!IsWindowVisible(child)) return TRUE;
    const std::wstring name = class_of(child);
    if (lstrcmpiW(name.c_str(), L"Button") == 0) check_button(child, dpi, *cuts);
    else if (name == WC_LISTVIEWW) check_list(child, dpi, *cuts);
    else if (lstrcmpiW(name.c_str(), L"ComboBox") == 0) check_combo(child, dpi, *cuts);
    else if (name == WC_TABCONTROLW) check_tabs(child, dpi, *cuts);
    else if (lstrcmpiW(name.c_str(), L"Static") == 0) check_label(child, *cuts);
    else if (name == STATUSCLASSNAMEW) check_status(child, *cuts);
    return TRUE;
}

// One line per text of `window`'s descendants that does not fit.
Cuts cut_texts(HWND window, UINT dpi) {
    // The dpi and the list reach check_child through LPARAM as one pair.
    Cuts cuts;
    std::pair<UINT, Cuts*> param{dpi, &cuts};
    EnumChildWindows(window, check_child, reinterpret_cast<LPARAM>(&param));
    return cuts;
}

// The measuring case, run by the one below at a dpi it set; run alone, at the system's dpi.
TEST(HostTextFitAtDpi, EveryTextOfTheHostsWindowsFits) {
    // A missing or non-numeric value gives 0, and then the screen's own dpi is what the windows
    // must match, so the case also runs alone.
    const char* wanted = std::getenv(dpi_variable);
    UINT dpi = wanted ? UINT(std::atoi(wanted)) : 0;
    if (!dpi) {
        HDC screen = GetDC(nullptr);
        dpi = UINT(GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
    }

    TempFolder work;
    auto host = std::make_unique<core::Host>();
    host->set_report([](const std::string&) {});
    register_playlist_view(*host);
    // Three tagged files in the library, one with a two-digit track number, give the list view
    // cells to measure.
    for (int track : {1, 2, 12}) {
        const std::string path = work / ("t" + std::to_string(track) + ".wav");
        write_wav(path, 1, {{"ITRK", std::to_string(track)}, {"IART", "Someone"}, {"INAM", "A title"}, {"IPRD", "An album"}});
        host->library().add_path(path);
    }
    metadb_handle_list items;
    for (const auto& item : host->library().items()) items.add_item(item.get_ptr());
    core::PlaylistManager& playlists = host->playlists();
    // The active playlist holds every library item; a second playlist stands beside it.
    const uint32_t playlist = playlists.create_playlist("Samples", SIZE_MAX, ~0u);
    playlists.playlist_insert_items(playlist, ~0u, items, bit_array_false());
    playlists.create_playlist("Another playlist", SIZE_MAX, ~0u);
    playlists.set_active_playlist(playlist);
    {
        auto main = std::make_unique<MainWindow>(*host, MainWindow::Events{});
        std::string problem;
        main->layout().restore(std::nullopt, problem);
        // Scaled so that each dpi starts from the same logical 900 by 500 size.
        main->show(SIZE{scale_to_dpi(900, dpi), scale_to_dpi(500, dpi)});
        pump();
        // The dpi took: the windows are laid out for it.
        ASSERT_EQ(window_dpi(main->window()), dpi);
        EXPECT_EQ(cut_texts(main->window(), dpi), Cuts{}) << "main window at " << dpi << " dpi";

        PanelsWindow panels(PanelsWindow::Events{});
        panels.show(std::nullopt);
        pump();
        EXPECT_EQ(cut_texts(panels.window(), dpi), Cuts{}) << "Panels at " << dpi << " dpi";

        // The preferences dialog needs a component set, which needs a profile; both keep their
        // state in the temporary folder.
        Profile keeper(work.path());
        ComponentSet components(host->registry(), keeper, [](const std::string&) {});
        PreferencesDialog preferences(main->window(), components);
        preferences.open(null_guid);
        pump();
        EXPECT_EQ(cut_texts(preferences.window(), dpi), Cuts{}) << "Preferences at " << dpi << " dpi";
    }
    // Work the host queued for its main thread runs before the host is destroyed.
    host->main_thread().drain();
}

// The registry's dpi while a scope lives; what was there before comes back.
class LogPixels {
public:
    // Creates the key when missing; whether a value was already there decides what the destructor
    // does: it writes the old value back or deletes the value.
    explicit LogPixels(DWORD dpi) {
        RegCreateKeyExW(HKEY_CURRENT_USER, desktop_key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        DWORD size = sizeof before_;
        had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&before_), &size) ==
               ERROR_SUCCESS;
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~LogPixels() {
        if (had_) RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before_), sizeof before_);
        else RegDeleteValueW(key_, L"LogPixels");
        RegCloseKey(key_);
    }
    LogPixels(const LogPixels&) = delete;
    LogPixels& operator=(const LogPixels&) = delete;

private:
    HKEY key_ = nullptr;
    DWORD before_ = 0;
    bool had_ = false;
};

// The test program's own path, so the child is this same binary limited to the measuring case.
std::string this_program() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return narrow(path);
}

// For each dpi the registry value and environment variable are set, the measuring case runs in a
// child, and then orvex.exe runs a script that takes two pictures; LogPixels stays in scope for
// both runs, so both start at that dpi.
TEST(HostTextFit, EveryTextOfTheHostsWindowsFitsAt96To192Dpi) {
    TempFolder work;
    const char* dir = std::getenv("ORVEX_SCREENSHOT_DIR");
    const std::string pictures = dir ? std::string(dir) : work.path();
    for (UINT dpi : {96u, 120u, 144u, 192u}) {
        LogPixels scope(dpi);
        SetEnvironmentVariableA(dpi_variable, std::to_string(dpi).c_str());
        RunResult r = run_program(this_program(), {"--gtest_filter=HostTextFitAtDpi.*"});
        // Cleared so that later children, orvex.exe included, do not inherit it.
        SetEnvironmentVariableA(dpi_variable, nullptr);
        EXPECT_EQ(r.exit_code, 0) << "at " << dpi << " dpi:\n" << r.out << r.err;
        // The exit code alone would also be 0 if the filter matched no test; this proves the
        // measuring case ran and passed.
        EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;

        // The real host at this dpi, playing, with kestrova's page in its preferences, as pictures.
        const std::string suffix = "-" + std::to_string(dpi) + "dpi.png";
        // Three tracks on one album, the last with a two-digit track number.
        write_text(work / "library.tsv", "path\tlength\tfilesize\tartist\talbum\ttracknumber\ttitle\n"
                                         "C:\\music\\1.wav\t200\t1000\tIndigo\tBlue\t1\tDawn\n"
                                         "C:\\music\\2.wav\t180\t1000\tIndigo\tBlue\t2\tNoon\n"
                                         "C:\\music\\12.wav\t240\t1000\tIndigo\tBlue\t12\tDusk\n");
        // Loads the library, makes two playlists, adds the album to Samples and plays its first
        // item, sizes the window for the dpi, then takes a picture of the main window and one of
        // the "Preferences" dialog opened on the page above.
        write_text(work / "script.txt", "library add " + work / "library.tsv" + "\n"
                                        "playlist new Samples\nplaylist new Other\nplaylist activate Samples\n"
                                        "playlist add Samples album IS Blue\nplay Samples 1\n"
                                        "window show " + std::to_string(scale_to_dpi(900, dpi)) + " " +
                                            std::to_string(scale_to_dpi(420, dpi)) + "\n"
                                            "screenshot " + pictures + "\\main-window" + suffix + "\n"
                                            "prefs open " + kestrova_page + "\n"
                                            "screenshot " + pictures + "\\kestrova-page" + suffix +
                                            " dialog \"Preferences\"\n");
        // Each dpi gets its own profile folder, so no run starts from another's saved state.
        RunResult shown = run_orvex({"--profile", work / ("profile" + std::to_string(dpi)), "--gui", "--script",
                                     work / "script.txt"});
        EXPECT_EQ(shown.exit_code, 0) << shown.out << shown.err;
        // The script's success is also judged by both pictures existing.
        EXPECT_TRUE(file_exists(pictures + "\\main-window" + suffix));
        EXPECT_TRUE(file_exists(pictures + "\\kestrova-page" + suffix));
    }
}

}  // namespace
}  // namespace orvex::app::test
