/*
 * Implements a UI element that shows the host's playlists as tabs over a virtual (owner-data) list
 * of the active playlist's items, with transport buttons, a playback-order box and a seek bar.
 * PlaylistViewElement creates PlaylistViewInstance windows and keeps a list of the live ones;
 * PlaylistViewNotifier, registered as a static playlist callback, forwards every playlist change
 * to all of them, while each instance's PlayWatch forwards playback events to that instance alone.
 * The list holds only an item count: each cell's text and the playing mark are computed on request
 * from per-column compiled title formats. Column names, scripts and base-dpi widths are the
 * element's configuration, stored as a small byte encoding.
 */
#include "orvex/app/playlist_view.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/playback.h"
#include "host/playlist.h"
#include "host/titleformat.h"
#include "orvex/app/dpi.h"
#include "orvex/app/element_site.h"
#include "orvex/app/playlist_access.h"
#include "orvex/app/win_text.h"
#include "orvex/app/window_binding.h"
#include "orvex/core/host.h"
#include "orvex/core/live_object.h"
#include "orvex/core/playback.h"

namespace orvex::app {

namespace {

constexpr wchar_t class_name[] = L"OrvexPlaylistView";
constexpr UINT_PTR timer_seek = 1;
// The seek bar's range is 0..seek_steps, so a bar position is the fraction of the track in
// thousandths.
constexpr int seek_steps = 1000;
constexpr UINT msg_rename_done = WM_APP + 1;  // wparam 1: keep the new name
constexpr COLORREF playing_mark_colour = RGB(0, 120, 215);

enum : int {
    id_tabs = 100, id_list, id_play, id_pause, id_stop, id_previous, id_next, id_order, id_seek,
    id_menu_new = 200, id_menu_rename, id_menu_close,
};

// One list column: its header text, the title-format script evaluated for each row, and its width
// in base-dpi units, scaled to the window's dpi when the column is built.
struct Column {
    std::string name;
    std::string script;
    int width;
};

// Built once on first use; decode_columns falls back to it whenever stored bytes can't be read in
// full.
const std::vector<Column>& default_columns() {
    static const std::vector<Column> columns{
        {"#", "%tracknumber%", 48}, {"Artist", "%artist%", 140}, {"Title", "%title%", 200},
        {"Album", "%album%", 160},  {"Length", "%length%", 60},
    };
    return columns;
}

// Configuration: u32 count, then per column u32 width, u32 + name, u32 + script.
std::vector<uint8_t> encode_columns(const std::vector<Column>& columns) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        // Integers are written little-endian, low byte first: a width of 48 becomes the bytes
        // 0x30, 0x00, 0x00, 0x00.
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto text = [&](const std::string& t) {
        u32(uint32_t(t.size()));
        out.insert(out.end(), t.begin(), t.end());
    };
    u32(uint32_t(columns.size()));
    for (const Column& c : columns) {
        // A negative width is stored as 0, since the field is unsigned.
        u32(uint32_t(std::max(0, c.width)));
        text(c.name);
        text(c.script);
    }
    return out;
}

// Reads the layout encode_columns writes and returns the defaults on any short read, a count of 0
// or over 64, a width over 10000, or bytes left over, so a damaged configuration never yields a
// partial column set.
std::vector<Column> decode_columns(const std::vector<uint8_t>& bytes) {
    size_t pos = 0;
    auto u32 = [&](uint32_t& v) {
        // pos never passes bytes.size(), so the subtraction can't wrap; comparing the bytes
        // remaining rather than pos + 4 also avoids overflow.
        if (bytes.size() - pos < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes[pos + size_t(i)]) << (8 * i);
        pos += 4;
        return true;
    };
    auto text = [&](std::string& t) {
        uint32_t n = 0;
        // A length larger than the bytes remaining fails the read instead of running past the end.
        if (!u32(n) || bytes.size() - pos < n) return false;
        t.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + n));
        pos += n;
        return true;
    };
    uint32_t count = 0;
    std::vector<Column> out;
    if (!u32(count) || count == 0 || count > 64) return default_columns();
    for (uint32_t i = 0; i < count; ++i) {
        Column c;
        uint32_t width = 0;
        if (!u32(width) || !text(c.name) || !text(c.script) || width > 10000) return default_columns();
        c.width = int(width);
        out.push_back(std::move(c));
    }
    // Bytes left after the last column reject the whole set as well.
    return pos == bytes.size() ? out : default_columns();
}

std::wstring window_text_of(HWND window) {
    // Sizes the buffer from GetWindowTextLengthW plus the terminator, then trims it to the count
    // GetWindowTextW actually copied.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

std::string playlist_label(playlist_manager& pm, uint32_t index) {
    string8 name;
    pm.playlist_get_name(index, name);
    return name.str();
}

// The playing row's mark: state image 1, the first image of the state image list.
HIMAGELIST make_playing_images(UINT dpi) {
    // The mark is a right-pointing triangle drawn into a square bitmap 16 units on a side scaled
    // to the dpi, with corners (4,2), (14,8) and (4,14) scaled likewise.
    const int size = scale_to_dpi(16, dpi);
    // Magenta fills the background and is passed to ImageList_AddMasked as the transparent colour,
    // so only the triangle shows.
    const COLORREF key = RGB(255, 0, 255);
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 1, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ previous_bitmap = SelectObject(dc, bitmap);
    HBRUSH background = CreateSolidBrush(key);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, background);
    DeleteObject(background);
    HBRUSH fill = CreateSolidBrush(playing_mark_colour);
    HGDIOBJ previous_brush = SelectObject(dc, fill);
    // The null pen leaves the triangle without an outline, filled only by the brush.
    HGDIOBJ previous_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    const POINT triangle[3]{{scale_to_dpi(4, dpi), scale_to_dpi(2, dpi)},
                            {scale_to_dpi(14, dpi), scale_to_dpi(8, dpi)},
                            {scale_to_dpi(4, dpi), scale_to_dpi(14, dpi)}};
    Polygon(dc, triangle, 3);
    // The previous pen and brush go back into the DC before the brush is deleted, since a GDI
    // object still selected into a DC should not be deleted.
    SelectObject(dc, previous_pen);
    SelectObject(dc, previous_brush);
    DeleteObject(fill);
    // The bitmap is deselected before ImageList_AddMasked, which needs a bitmap not selected into
    // any DC; the image list copies the image, so the bitmap is deleted right after.
    SelectObject(dc, previous_bitmap);
    ImageList_AddMasked(images, bitmap, key);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return images;
}

class PlaylistViewElement;

class PlaylistViewElement;
class PlaylistViewInstance;

// Tells the view when the playing track changes (next track, a new one, stop) and when the
// position jumps or stops moving (seek, pause).
class PlayWatch : public play_callback {
public:
    // Held as a member of the instance it reports to, so it is built and torn down with that
    // instance.
    explicit PlayWatch(PlaylistViewInstance& view) : view_(view) {}
    // Only these five events are asked for at registration; the remaining overrides stay empty.
    static constexpr uint32_t flags = play_flag_on_playback_starting | play_flag_on_playback_new_track |
                                      play_flag_on_playback_stop | play_flag_on_playback_seek |
                                      play_flag_on_playback_pause;
    void on_playback_starting(int, bool) override;
    void on_playback_new_track(metadb_handle*) override;
    void on_playback_stop(int) override;
    void on_playback_seek(double) override;
    void on_playback_pause(bool) override;
    void on_playback_edited(metadb_handle*) override {}
    void on_playback_dynamic_info(const void*) override {}
    void on_playback_dynamic_info_track(const void*) override {}
    void on_playback_time(double) override {}
    void on_volume_change(float) override {}

private:
    PlaylistViewInstance& view_;
};

// One window of the element: owns its child controls, the compiled column formats and the fonts
// and images it made, and is listed with the element and registered with playback for its
// lifetime.
class PlaylistViewInstance : public ui_element_instance {
public:
    PlaylistViewInstance(PlaylistViewElement& element, core::Host& host, HWND parent, ui_element_config* config,
                         ui_element_instance_callback* callback);
    ~PlaylistViewInstance();

    HWND get_wnd() override { return window_; }
    void set_configuration(ui_element_config* config) override {
        // A configuration that can't be read yields the default columns, rebuilt at once.
        columns_ = decode_columns(config_bytes(config));
        build_columns();
    }
    service_ptr_t<ui_element_config> get_configuration() override;
    guid get_guid() override { return playlist_view_guid; }
    guid get_subclass() override { return null_guid; }
    double get_focus_priority() override { return 1.0; }
    void set_default_focus() override { SetFocus(list_); }
    bool get_focus_priority_subclass(double&, const guid&) override { return false; }
    bool set_default_focus_subclass(const guid&) override { return false; }
    ui_size_limits get_size_limits() override { return {}; }
    void notify(const guid& what, size_t, size_t, size_t) override {
        // Only a font change is acted on; apply_font also picks up a new dpi there.
        if (what == ui_element_notify::font_changed) apply_font();
    }
    bool edit_mode_context_menu_test(const tagPOINT&, bool) override { return false; }
    void edit_mode_context_menu_build(const tagPOINT&, bool, HMENU, uint32_t) override {}
    void edit_mode_context_menu_command(const tagPOINT&, bool, uint32_t, uint32_t) override {}
    bool edit_mode_context_menu_get_focus_point(tagPOINT&) override { return false; }
    bool edit_mode_context_menu_get_description(uint32_t, uint32_t, string_out&) override { return false; }

    // The playlists changed: tabs, items, order.
    void refresh();
    // The playback order changed elsewhere: the box shows the one in force.
    void show_order() { SendMessageW(order_, CB_SETCURSEL, playlists_->playback_order_get_active(), 0); }
    // The playing item changed: its row is drawn bold with the playing mark, and followed.
    void playing_changed();
    // Playback started, stopped, paused or jumped: the seek bar and its timer follow.
    void playback_changed();
    // A track was started (not reached by playback moving on): its row is followed.
    void playback_started() {
        // Only sets a flag: follow_playing_row reads and clears it on the next playing change, so
        // that change scrolls the row into sight.
        started_ = true;
        playback_changed();
    }

private:
    // Lets the window procedure binding reach the private handle.
    friend struct WindowBinding<PlaylistViewInstance>;
    // False until the list view has been created.
    bool ready() const { return list_ != nullptr; }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    // Failures are only written to standard error.
    void report_error(const std::string& text) { std::fprintf(stderr, "playlist view: %s\n", text.c_str()); }
    void arrange();
    void apply_font();
    void make_images();
    void read_column_widths();
    void build_columns();
    void fill_cell(NMLVDISPINFOW& info);
    bool is_playing_row(int row);
    LRESULT custom_draw(NMLVCUSTOMDRAW& draw);
    void command(int id);
    void list_key(WORD key);
    void remove_selected();
    void tab_menu(POINT screen);
    void update_seek();
    int playing_row();
    bool in_sight(int row);
    void follow_playing_row();
    HWND button(const wchar_t* text, int id);
    static LRESULT CALLBACK rename_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                             DWORD_PTR self);
    void finish_rename(bool keep);

    PlaylistViewElement& element_;
    core::Host& host_;
    service_ptr_t<ui_element_instance_callback> callback_;
    // Held for the instance's lifetime instead of calling playlists() on each use.
    service_ptr_t<playlist_manager_v2> playlists_;
    std::vector<Column> columns_;
    // compiled_[i] is the compiled script of columns_[i] and of list subitem i; build_columns
    // keeps the two in step.
    std::vector<service_ptr_t<titleformat_object>> compiled_;
    HWND window_ = nullptr, tabs_ = nullptr, list_ = nullptr, order_ = nullptr, seek_ = nullptr;
    std::vector<HWND> buttons_;
    std::wstring cell_;  // the text handed to the list view for the cell it asked for
    HIMAGELIST playing_images_ = nullptr;  // owned: the list view does not destroy a state list it shares
    HFONT bold_ = nullptr;                 // owned: the playing row's font
    HFONT font_ = nullptr;                 // the host's, for measuring
    UINT dpi_ = base_dpi;                  // the dpi the columns and the mark are sized for
    // Registered with playback in the constructor and unregistered first thing in the destructor.
    PlayWatch play_watch_{*this};
    // True while the seek thumb is dragged; update_seek then leaves the bar alone so the timer
    // does not pull the thumb back.
    bool seeking_ = false;
    // Whether the seek timer runs, so it is set or killed only on a change.
    bool seek_timer_ = false;
    // The playing row as last shown (-1: none in the shown playlist), and the track playing then.
    int playing_row_ = -1;
    // Set by playback_started, cleared by follow_playing_row.
    bool started_ = false;
    service_ptr_t<metadb_handle> playing_track_;
    // The in-place rename box over a tab, or null when none is open; rename_tab_ is the playlist
    // index it edits.
    HWND rename_ = nullptr;
    int rename_tab_ = -1;
    core::LiveObject live_;
};

class PlaylistViewElement : public ui_element {
public:
    explicit PlaylistViewElement(core::Host& host) : host_(host) {}

    guid get_guid() override { return playlist_view_guid; }
    guid get_subclass() override { return null_guid; }
    void get_name(string_out& out) override { out.set_string("Playlist view"); }
    service_ptr_t<ui_element_instance> instantiate(HWND parent, ui_element_config* config,
                                                   ui_element_instance_callback* callback) override {
        // Each instance adds itself to views_ in its constructor and removes itself in its
        // destructor.
        return make_service<PlaylistViewInstance>(*this, host_, parent, config, callback);
    }
    service_ptr_t<ui_element_config> get_default_configuration() override {
        // The encoded default columns, the same set decode_columns falls back to.
        return make_element_config(playlist_view_guid, encode_columns(default_columns()));
    }
    service_ptr_t<service_base> enumerate_children(ui_element_config*) override { return nullptr; }
    service_ptr_t<ui_element_config> import_config(ui_element_config*) override { return nullptr; }
    bool is_user_addable() override { return true; }
    uint32_t get_sort_priority() override { return 0; }
    bool get_description(string_out& out) override {
        out.set_string("The playlists and the active playlist's items.");
        return true;
    }
    bool get_element_group(string_out& out) override {
        out.set_string("Playlist Views");
        return true;
    }

    // views_ holds plain pointers: an instance is listed only between its constructor's add and
    // its destructor's remove.
    void add(PlaylistViewInstance* view) { views_.push_back(view); }
    void remove(PlaylistViewInstance* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }
    void refresh_all() {
        // Iterates a copy, so a view added or removed during a refresh does not disturb the loop
        // over views_.
        for (PlaylistViewInstance* view : std::vector<PlaylistViewInstance*>(views_)) view->refresh();
    }
    void show_order_all() {
        for (PlaylistViewInstance* view : views_) view->show_order();
    }

private:
    core::Host& host_;
    std::vector<PlaylistViewInstance*> views_;
    core::LiveObject live_;
};

// Told of every playlist change; the views follow.
class PlaylistViewNotifier : public playlist_callback_static_base {
public:
    explicit PlaylistViewNotifier(PlaylistViewElement& element) : element_(element) {}
    // All flags set: every playlist event is delivered.
    uint32_t get_flags() override { return ~0u; }
    // Every item or playlist event rebuilds the tabs and item count of every view, whichever
    // playlist it concerns.
    void on_items_added(uint32_t, uint32_t, const metadb_handle_list&, const bit_array&) override { element_.refresh_all(); }
    void on_items_reordered(uint32_t, const uint32_t*, uint32_t) override { element_.refresh_all(); }
    void on_items_removed(uint32_t, const bit_array&, uint32_t, uint32_t) override { element_.refresh_all(); }
    void on_playlist_activate(uint32_t, uint32_t) override { element_.refresh_all(); }
    void on_playlist_created(uint32_t, const char*, size_t) override { element_.refresh_all(); }
    void on_playlists_removed(const bit_array&, uint32_t, uint32_t) override { element_.refresh_all(); }
    void on_playlist_renamed(uint32_t, const char*, size_t) override { element_.refresh_all(); }
    // An order change only updates each order box.
    void on_playback_order_changed(uint32_t) override { element_.show_order_all(); }

private:
    PlaylistViewElement& element_;
    core::LiveObject live_;
};

// Builds the child controls, sizes them for the window's dpi and font, loads the current playlists
// and playback state, then joins the element's view list and the playback callbacks; if the main
// window can't be created it throws before anything is registered.
PlaylistViewInstance::PlaylistViewInstance(PlaylistViewElement& element, core::Host& host, HWND parent,
                                           ui_element_config* config, ui_element_instance_callback* callback)
    : element_(element), host_(host), callback_(callback), playlists_(playlists()),
      columns_(decode_columns(config_bytes(config))) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowBinding<PlaylistViewInstance>::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = class_name;
    // The class is registered for each instance; once it exists, later calls fail and creation
    // uses the existing registration.
    RegisterClassW(&wc);
    // this is the creation parameter for WindowBinding's procedure; WS_EX_CONTROLPARENT lets
    // dialog keyboard navigation enter the child controls.
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, class_name, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                              nullptr, wc.hInstance, this);
    if (!window_) throw std::runtime_error("cannot create the playlist view: " + system_error_text(GetLastError()) + " parent " + std::to_string(IsWindow(parent)));
    HINSTANCE module = wc.hInstance;
    tabs_ = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                            window_, reinterpret_cast<HMENU>(id_tabs), module, nullptr);
    // With LVS_OWNERDATA the list stores only an item count and asks for every cell through
    // LVN_GETDISPINFO, so a long playlist costs nothing up front.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0, 0,
                            0, window_, reinterpret_cast<HMENU>(id_list), module, nullptr);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // The playing mark is a state image the view answers for each row (owner data).
    dpi_ = window_dpi(window_);
    make_images();
    // Without this mask the list would not ask for the state in LVN_GETDISPINFO, and fill_cell
    // could not supply the playing mark.
    SendMessageW(list_, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    buttons_ = {button(L"Play", id_play), button(L"Pause", id_pause), button(L"Stop", id_stop),
                button(L"Previous", id_previous), button(L"Next", id_next)};
    seek_ = CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_NOTICKS | TBS_HORZ, 0, 0, 0,
                            0, window_, reinterpret_cast<HMENU>(id_seek), module, nullptr);
    // update_seek and the WM_HSCROLL handler convert between this range and seconds.
    SendMessageW(seek_, TBM_SETRANGEMAX, FALSE, seek_steps);
    // The 300 height is the dropped-down list's; arrange resizes it with the same meaning.
    order_ = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                             0, 0, 300, window_, reinterpret_cast<HMENU>(id_order), module, nullptr);
    // Orders are added in index order, so a box index is a playback order index, for show_order
    // and for CBN_SELCHANGE alike.
    for (uint32_t i = 0, n = playlists_->playback_order_get_count(); i < n; ++i)
        SendMessageW(order_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(playlists_->playback_order_get_name(i)).c_str()));
    // Tab goes through the controls in reading order: tabs, transport, order, seek bar, list.
    for (HWND w : {tabs_, buttons_[0], buttons_[1], buttons_[2], buttons_[3], buttons_[4], order_, seek_, list_})
        SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // apply_font also lays out the controls, since arrange measures text with the font it sets.
    apply_font();
    build_columns();
    // Recorded before refresh so that refresh's comparison with now_playing matches and it records
    // the playing row.
    playing_track_ = host_.playback().now_playing();
    refresh();
    element_.add(this);
    // Registered after everything the callbacks touch has been built.
    host_.playback().register_callback(&play_watch_, PlayWatch::flags, false);
    // Starts the seek timer if playback is already moving.
    playback_changed();
}

void PlayWatch::on_playback_starting(int, bool) { view_.playback_started(); }
void PlayWatch::on_playback_new_track(metadb_handle*) { view_.playing_changed(); }
void PlayWatch::on_playback_stop(int) { view_.playing_changed(); }
void PlayWatch::on_playback_seek(double) { view_.playback_changed(); }
void PlayWatch::on_playback_pause(bool) { view_.playback_changed(); }

PlaylistViewInstance::~PlaylistViewInstance() {
    // Unregistering and leaving the element's list come first, so no playback or playlist event
    // reaches the view while it is taken apart.
    host_.playback().unregister_callback(&play_watch_);
    element_.remove(this);
    if (IsWindow(window_)) {
        // The user data is cleared before DestroyWindow, so messages sent during destruction find
        // no pointer to this object there.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (playing_images_) ImageList_Destroy(playing_images_);
    if (bold_) DeleteObject(bold_);
}

HWND PlaylistViewInstance::button(const wchar_t* text, int id) {
    return CreateWindowExW(0, WC_BUTTONW, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
}

void PlaylistViewInstance::make_images() {
    HIMAGELIST old = playing_images_;
    playing_images_ = make_playing_images(dpi_);
    // The new list is handed to the view before the old one is destroyed, so the view never holds
    // a destroyed image list.
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(playing_images_));
    if (old) ImageList_Destroy(old);
}

// Stores each column's current pixel width converted back to base-dpi units; it must run while
// dpi_ still names the dpi the columns were built for.
void PlaylistViewInstance::read_column_widths() {
    for (size_t i = 0; i < columns_.size(); ++i)
        columns_[i].width = scale_from_dpi(int(SendMessageW(list_, LVM_GETCOLUMNWIDTH, WPARAM(i), 0)), dpi_);
}

service_ptr_t<ui_element_config> PlaylistViewInstance::get_configuration() {
    // Reads widths the user may have dragged before encoding, so resized columns are saved.
    read_column_widths();
    return make_element_config(playlist_view_guid, encode_columns(columns_));
}

void PlaylistViewInstance::apply_font() {
    // Widths are read at the old dpi, then dpi_ moves, then images and columns are rebuilt at the
    // new one; in the other order the widths would be converted with the wrong dpi.
    if (const UINT dpi = window_dpi(window_); dpi != dpi_) {
        // Moved to a monitor of another dpi: the columns keep their widths at 96 dpi.
        read_column_widths();
        dpi_ = dpi;
        make_images();
        build_columns();
    }
    // The host's default font, or the stock GUI font when there is no callback or it gives none.
    HFONT font = callback_ ? callback_->query_font(ui_font::default_font) : nullptr;
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    font_ = font;
    for (HWND w : {tabs_, list_, order_, seek_}) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (HWND w : buttons_) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    LOGFONTW bold{};
    // The bold font copies the chosen font's description with only the weight changed; the old
    // bold font is replaced only once a new one exists, so custom_draw keeps one to select.
    GetObjectW(font, sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    if (HFONT made = CreateFontIndirectW(&bold)) {
        if (bold_) DeleteObject(bold_);
        bold_ = made;
    }
    // Layout comes last, since button and row sizes depend on the new font's text extent.
    arrange();
}

void PlaylistViewInstance::build_columns() {
    // Deleting column 0 until it fails empties the header whatever its old column count.
    while (SendMessageW(list_, LVM_DELETECOLUMN, 0, 0)) {
    }
    compiled_.clear();
    for (size_t i = 0; i < columns_.size(); ++i) {
        std::wstring name = widen(columns_[i].name);
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        c.pszText = name.data();
        c.cx = scale_to_dpi(columns_[i].width, dpi_);
        c.iSubItem = int(i);
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
        service_ptr_t<titleformat_object> compiled;
        try {
            // A script that fails to compile gets a fixed quoted "?" script in its place, so the
            // column stays and compiled_ keeps one entry per column.
            compiled = compile_format(columns_[i].script);
        } catch (const std::exception&) {
            compiled = compile_format("'" + std::string("?") + "'");
        }
        compiled_.push_back(compiled);
    }
    InvalidateRect(list_, nullptr, TRUE);
}

// Rebuilds the tab strip from scratch, selects the active playlist's tab and sets the list's item
// count; cells are fetched on request afterwards.
void PlaylistViewInstance::refresh() {
    playlist_manager& pm = *playlists_;
    const uint32_t count = pm.get_playlist_count();
    const uint32_t active = pm.get_active_playlist();
    SendMessageW(tabs_, TCM_DELETEALLITEMS, 0, 0);
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name = widen(playlist_label(pm, i));
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = name.data();
        SendMessageW(tabs_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // When the active index is not below the count, no tab is selected and the list is empty.
    if (active < count) SendMessageW(tabs_, TCM_SETCURSEL, active, 0);
    const uint32_t items = active < count ? pm.playlist_get_item_count(active) : 0;
    // LVSICF_NOSCROLL keeps the scroll position while the count changes.
    SendMessageW(list_, LVM_SETITEMCOUNT, items, LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, TRUE);
    show_order();
    update_seek();
    // Edits and another playlist shown move the playing row; a change of track is
    // playing_changed's (a component may edit a playlist while it is being told).
    if (host_.playback().now_playing() == playing_track_) playing_row_ = playing_row();
}

// The seek bar moves on a timer only while the position moves: a stopped or paused host is
// not woken.
void PlaylistViewInstance::playback_changed() {
    const core::Playback& playback = host_.playback();
    // Paused counts as not moving.
    const bool moving = playback.is_playing() && !playback.is_paused();
    if (moving != seek_timer_) {
        seek_timer_ = moving;
        // Every 250 ms while moving, WM_TIMER calls update_seek.
        if (moving) SetTimer(window_, timer_seek, 250, nullptr);
        else KillTimer(window_, timer_seek);
    }
    update_seek();
}

void PlaylistViewInstance::playing_changed() {
    // The seek bar first, then the row is followed (which also records the new track), then the
    // whole list is repainted so the old and new playing rows redraw plain or bold.
    playback_changed();
    follow_playing_row();
    InvalidateRect(list_, nullptr, FALSE);
}

// The playing item's row in the shown playlist; -1 when it plays in another (or nothing plays).
int PlaylistViewInstance::playing_row() {
    uint32_t playlist = 0, item = 0;
    // -1 as well when the manager reports no playing location.
    if (!playlists_->get_playing_item_location(playlist, item) || playlist != playlists_->get_active_playlist())
        return -1;
    return int(item);
}

bool PlaylistViewInstance::in_sight(int row) {
    const int top = int(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
    // At least one row is counted, so a list too short for a full row still treats its top row as
    // in sight.
    const int rows = std::max(1, int(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0)));
    return row >= top && row < top + rows;
}

// The view follows the playing row. A track that is started (play, from here or elsewhere)
// is scrolled into sight; when playback moves on to another track by itself, the new row is
// scrolled into sight only if the row that played before was in sight. So a person who
// scrolls the playing row out of sight keeps their view while tracks follow one another,
// until they scroll it back into sight or start a track. A track of another playlist than
// the one shown moves nothing.
void PlaylistViewInstance::follow_playing_row() {
    const int row = playing_row();
    // Example: rows 0..29 are visible and row 10 plays; playback moving to row 11 scrolls to it.
    // If the user had scrolled to rows 100..129, row 10 is out of sight and row 11 is left off
    // screen, unless the track was started.
    if (row >= 0 && (started_ || playing_row_ < 0 || in_sight(playing_row_)))
        SendMessageW(list_, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    // The flag serves one change only.
    started_ = false;
    playing_row_ = row;
    playing_track_ = host_.playback().now_playing();
}

void PlaylistViewInstance::update_seek() {
    // While the thumb is dragged the bar stays where the user holds it.
    if (seeking_) return;
    core::Playback& playback = host_.playback();
    service_ptr_t<metadb_handle> track = playback.now_playing();
    const double length = track ? track->get_length() : 0;
    // Example: 30 s into a 240 s track gives 30 / 240 × 1000 = 125; an unknown or zero length
    // gives 0 and a disabled bar.
    const int pos = length > 0 ? int(std::lround(playback.position() / length * seek_steps)) : 0;
    EnableWindow(seek_, length > 0);
    SendMessageW(seek_, TBM_SETPOS, TRUE, std::clamp(pos, 0, seek_steps));
}

// Lays the controls out top to bottom: tab strip, one row of transport buttons and the order box,
// the seek bar, and the list taking the rest, with sizes from the font's text height and
// dpi-scaled minimums.
void PlaylistViewInstance::arrange() {
    RECT c;
    GetClientRect(window_, &c);
    const int gap = scale_to_dpi(2, dpi_);
    RECT tab_area{0, 0, c.right, 0};
    // With TRUE, TCM_ADJUSTRECT turns a zero-height display area into the window rect the strip
    // needs, so its height is the tab row's; 2 pixels are taken off and the result is at least 24
    // units.
    SendMessageW(tabs_, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab_area));
    const int tabs_height = std::max<int>(scale_to_dpi(24, dpi_), tab_area.bottom - tab_area.top - 2);
    MoveWindow(tabs_, 0, 0, c.right, tabs_height, TRUE);
    // Transport and order on one row, the seek bar across the view below them; each button
    // as wide as its text needs, the row as high as the font.
    const int text_height = text_extent(font_, L"Ag").cy;
    const int padding = scale_to_dpi(8, dpi_);
    RECT combo;
    GetWindowRect(order_, &combo);
    // The row is at least as high as the text plus padding and as the combo box's own height.
    const int row = std::max<int>(text_height + padding, combo.bottom - combo.top);
    int x = gap;
    const int y = tabs_height + gap;
    for (HWND b : buttons_) {
        // Each button is its text width plus padding on both sides, but at least 64 units.
        const int width = std::max<int>(scale_to_dpi(64, dpi_), text_extent(font_, window_text_of(b).c_str()).cx + 2 * padding);
        MoveWindow(b, x, y, width, row, TRUE);
        x += width + gap;
    }
    int order_width = scale_to_dpi(160, dpi_);
    const int items = int(SendMessageW(order_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < items; ++i) {
        // The +1 leaves room for the terminator CB_GETLBTEXT writes.
        std::wstring name(size_t(SendMessageW(order_, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        SendMessageW(order_, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name.data()));
        // The box fits its widest order name plus the drop-down arrow's width and padding, and is
        // at least 160 units wide.
        order_width = std::max<int>(order_width, text_extent(font_, name.c_str()).cx + metric_for(SM_CXVSCROLL, dpi_) + padding);
    }
    // x already includes one gap after the last button, so the box sits three gaps from it.
    MoveWindow(order_, x + 2 * gap, y, order_width, scale_to_dpi(300, dpi_), TRUE);
    const int seek_y = y + row + gap;
    const int seek_height = std::max(scale_to_dpi(22, dpi_), text_height + padding);
    MoveWindow(seek_, 0, seek_y, c.right, seek_height, TRUE);
    const int top = seek_y + seek_height + gap;
    // The list takes whatever height remains, never below 0.
    MoveWindow(list_, 0, top, c.right, std::max(0, int(c.bottom) - top), TRUE);
}

// Same test as playing_row but for one row; custom_draw and fill_cell call it for each row they
// handle, asking the manager each time.
bool PlaylistViewInstance::is_playing_row(int row) {
    uint32_t playlist = 0, item = 0;
    return row >= 0 && playlists_->get_playing_item_location(playlist, item) &&
           playlist == playlists_->get_active_playlist() && item == uint32_t(row);
}

LRESULT PlaylistViewInstance::custom_draw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        // Asking for item notifications here is what makes the list send CDDS_ITEMPREPAINT for
        // each row.
        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            if (bold_ && is_playing_row(int(draw.nmcd.dwItemSpec))) {
                SelectObject(draw.nmcd.hdc, bold_);
                // CDRF_NEWFONT tells the list a font was selected into the DC for this row.
                return CDRF_NEWFONT;
            }
            return CDRF_DODEFAULT;
        default: return CDRF_DODEFAULT;
    }
}

void PlaylistViewInstance::fill_cell(NMLVDISPINFOW& info) {
    if (info.item.mask & LVIF_STATE) {
        // State image index 1 is the triangle and 0 shows none, so only the playing row is marked.
        info.item.state =
            (info.item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(is_playing_row(info.item.iItem) ? 1 : 0);
        info.item.stateMask |= LVIS_STATEIMAGEMASK;
    }
    // The list can ask for the state alone; then no text is made.
    if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0) return;
    std::string text;
    const uint32_t active = playlists_->get_active_playlist();
    service_ptr_t<metadb_handle> track;
    // A subitem past compiled_ or an item the manager does not hand back gives an empty cell.
    if (size_t(info.item.iSubItem) < compiled_.size() &&
        playlists_->playlist_get_item_handle(active, uint32_t(info.item.iItem), track))
        text = format_track(*track, compiled_[size_t(info.item.iSubItem)]);
    cell_ = widen(text);
    // lstrcpynW truncates to the buffer the list offers, terminator included.
    lstrcpynW(info.item.pszText, cell_.c_str(), info.item.cchTextMax);
}

void PlaylistViewInstance::command(int id) {
    core::Playback& playback = host_.playback();
    playlist_manager& pm = *playlists_;
    switch (id) {
        // Play resumes a paused track; otherwise it starts the first selected row of the shown
        // playlist, or row 0 when nothing is selected.
        case id_play: {
            if (playback.is_paused()) {
                playback.pause(false);
                break;
            }
            const uint32_t active = pm.get_active_playlist();
            const int selected = int(SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
            playback.play(active, selected >= 0 ? uint32_t(selected) : 0);
            break;
        }
        case id_pause: playback.pause(!playback.is_paused()); break;
        case id_stop: playback.stop(); break;
        case id_previous:
        case id_next: {
            // Previous and next step within the playing item's playlist, not the shown one, and do
            // nothing at its ends or when nothing plays; at item 9 of 10, next does nothing.
            uint32_t playlist = 0, item = 0;
            if (!pm.get_playing_item_location(playlist, item)) break;
            const uint32_t count = pm.playlist_get_item_count(playlist);
            if (id == id_next && item + 1 < count) playback.play(playlist, item + 1);
            if (id == id_previous && item > 0) playback.play(playlist, item - 1);
            break;
        }
        default: break;
    }
    // Every button refreshes the bar at once rather than waiting for the timer or a callback.
    update_seek();
}

// Enter plays the focused row; Delete removes the selected rows (the list view itself moves
// with the arrows, Home and End).
void PlaylistViewInstance::list_key(WORD key) {
    if (key == VK_RETURN) {
        // The focused row is preferred, the first selected row used when none has focus.
        int row = int(SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
        if (row < 0) row = int(SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        if (row >= 0) host_.playback().play(playlists_->get_active_playlist(), uint32_t(row));
        update_seek();
    } else if (key == VK_DELETE) {
        remove_selected();
    }
}

// Collects the selected rows into a bit array over the playlist's items and removes them in one
// call.
void PlaylistViewInstance::remove_selected() {
    const uint32_t playlist = playlists_->get_active_playlist();
    const uint32_t count = playlists_->playlist_get_item_count(playlist);
    bit_array_bittable doomed(count);
    int first = -1;
    for (int row = -1; (row = int(SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED))) >= 0;) {
        // Selected rows come in ascending order, so the first one at or past the playlist's count
        // ends the scan.
        if (uint32_t(row) >= count) break;
        doomed.set(uint32_t(row), true);
        if (first < 0) first = row;
    }
    if (first < 0) return;
    playlists_->playlist_remove_items(playlist, doomed);
    // The selection moves to the row that took the first removed one's place.
    const int left = int(playlists_->playlist_get_item_count(playlist));
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 applies the cleared state to every row.
    SendMessageW(list_, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&none));
    if (left == 0) return;
    // Example: of 10 items, rows 8 and 9 are removed; first is 8 but only 8 items remain, so row 7
    // is selected.
    const int row = std::min(first, left - 1);
    LVITEMW chosen{};
    chosen.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    chosen.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&chosen));
    SendMessageW(list_, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

void PlaylistViewInstance::tab_menu(POINT screen) {
    TCHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(tabs_, &hit.pt);
    // TCM_HITTEST gives -1 off any tab; then only New is enabled.
    const int tab = int(SendMessageW(tabs_, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, id_menu_new, L"&New playlist");
    AppendMenuW(menu, MF_STRING | (tab < 0 ? MF_GRAYED : 0), id_menu_rename, L"&Rename playlist");
    AppendMenuW(menu, MF_STRING | (tab < 0 ? MF_GRAYED : 0), id_menu_close, L"&Close playlist");
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, and 0 when the menu is
    // dismissed, which matches none of the branches.
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window_, nullptr));
    DestroyMenu(menu);
    playlist_manager& pm = *playlists_;
    if (chosen == id_menu_new) {
        std::string name = "New playlist";
        // Numbers from 2 upward until the name is unused: New playlist, then New playlist (2), New
        // playlist (3) and so on.
        for (int n = 2; pm.find_playlist(name.c_str(), name.size()) != ~0u; ++n) name = "New playlist (" + std::to_string(n) + ")";
        pm.set_active_playlist(pm.create_playlist(name.c_str(), name.size(), ~0u));
    } else if (chosen == id_menu_close) {
        pm.remove_playlist(uint32_t(tab));
    } else if (chosen == id_menu_rename) {
        // In-place: the tab's text is edited in a small edit box over the tab.
        RECT r;
        // The tab's rect is in the tab control's client coordinates, matching the edit box created
        // as its child.
        SendMessageW(tabs_, TCM_GETITEMRECT, WPARAM(tab), reinterpret_cast<LPARAM>(&r));
        rename_tab_ = tab;
        rename_ = CreateWindowExW(0, WC_EDITW, widen(playlist_label(pm, uint32_t(tab))).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                                  std::max<int>(120, r.right - r.left), r.bottom - r.top, tabs_, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        // The box uses the tab strip's font.
        SendMessageW(rename_, WM_SETFONT, SendMessageW(tabs_, WM_GETFONT, 0, 0), FALSE);
        SendMessageW(rename_, EM_SETSEL, 0, -1);
        // The subclass carries this, so rename_procedure can post to the view's window.
        SetWindowSubclass(rename_, rename_procedure, 0, reinterpret_cast<DWORD_PTR>(this));
        SetFocus(rename_);
    }
}

LRESULT CALLBACK PlaylistViewInstance::rename_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                       UINT_PTR, DWORD_PTR self) {
    HWND view = reinterpret_cast<PlaylistViewInstance*>(self)->window_;
    switch (message) {
        case WM_GETDLGCODE:
            // Asking for all keys keeps Enter and Escape from being taken by dialog navigation.
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wparam == VK_RETURN || wparam == VK_ESCAPE) {
                // Posted, not sent, so the box is destroyed later from the view's own message, not
                // while its procedure is still running; Enter keeps the name, Escape drops it.
                PostMessageW(view, msg_rename_done, wparam == VK_RETURN, 0);
                return 0;
            }
            break;
        case WM_KILLFOCUS:
            // Losing focus keeps the typed name.
            PostMessageW(view, msg_rename_done, 1, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

void PlaylistViewInstance::finish_rename(bool keep) {
    // Several posts can come for one box, such as a key and then a focus loss; the first takes the
    // box through the exchange and the rest return early.
    HWND edit = std::exchange(rename_, nullptr);
    if (!edit) return;
    if (keep) {
        const std::string name = narrow(std::wstring(window_text_of(edit)));
        // An empty name is ignored; rename_tab_ is the index recorded when the box opened.
        if (!name.empty()) playlists_->playlist_rename(uint32_t(rename_tab_), name.c_str(), name.size());
    }
    // The subclass is removed before the box is destroyed, so its own focus loss during
    // destruction posts nothing more.
    RemoveWindowSubclass(edit, rename_procedure, 0);
    DestroyWindow(edit);
}

LRESULT PlaylistViewInstance::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE:
            arrange();
            return 0;
        case WM_TIMER:
            if (wparam == timer_seek) update_seek();
            return 0;
        case WM_COMMAND:
            // The order box's selection changes the active playback order; any other click passes
            // its id to command, which ignores ids it does not know.
            if (LOWORD(wparam) == id_order && HIWORD(wparam) == CBN_SELCHANGE) {
                const LRESULT order = SendMessageW(order_, CB_GETCURSEL, 0, 0);
                if (order >= 0) playlists_->playback_order_set_active(uint32_t(order));
            } else if (HIWORD(wparam) == BN_CLICKED) {
                command(LOWORD(wparam));
            }
            return 0;
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lparam) == seek_) {
                const int code = LOWORD(wparam);
                // TB_THUMBTRACK comes while dragging; any other code ends the hold.
                seeking_ = code == TB_THUMBTRACK;
                if (code != TB_THUMBTRACK) {
                    service_ptr_t<metadb_handle> track = host_.playback().now_playing();
                    const int pos = int(SendMessageW(seek_, TBM_GETPOS, 0, 0));
                    // Seeks to the bar's fraction of the track, so position 500 on a 200 s track
                    // is 100 s; TB_ENDTRACK is skipped, since it follows the code that already
                    // moved the thumb.
                    if (track && code != TB_ENDTRACK) host_.playback().seek(track->get_length() * pos / seek_steps);
                }
            }
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lparam);
            // Cell text and state requests from the owner-data list.
            if (header->hwndFrom == list_ && header->code == LVN_GETDISPINFOW) {
                fill_cell(*reinterpret_cast<NMLVDISPINFOW*>(lparam));
            } else if (header->hwndFrom == list_ && header->code == NM_CUSTOMDRAW) {
                return custom_draw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lparam));
            } else if (header->hwndFrom == list_ && header->code == LVN_KEYDOWN) {
                list_key(reinterpret_cast<NMLVKEYDOWN*>(lparam)->wVKey);
            } else if (header->hwndFrom == list_ && header->code == NM_DBLCLK) {
                auto* item = reinterpret_cast<NMITEMACTIVATE*>(lparam);
                // iItem is -1 for a double click below the last row.
                if (item->iItem >= 0) host_.playback().play(playlists_->get_active_playlist(), uint32_t(item->iItem));
            } else if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
                const LRESULT tab = SendMessageW(tabs_, TCM_GETCURSEL, 0, 0);
                // Choosing a tab activates that playlist; on_playlist_activate then refreshes
                // every view, loading its items.
                if (tab >= 0) playlists_->set_active_playlist(uint32_t(tab));
            }
            return 0;
        }
        case WM_CONTEXTMENU: {
            // Only the tab strip gets this menu, and not in edit mode; anything else goes to
            // DefWindowProcW.
            if (reinterpret_cast<HWND>(wparam) != tabs_ || callback_->is_edit_mode_enabled())
                return DefWindowProcW(window_, message, wparam, lparam);
            POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            // A menu opened from the keyboard reports (-1, -1); it then opens just inside the
            // strip's top-left corner.
            if (at.x == -1 && at.y == -1) {
                RECT r;
                GetWindowRect(tabs_, &r);
                at = POINT{r.left + 10, r.top + 10};
            }
            tab_menu(at);
            return 0;
        }
        case msg_rename_done:
            finish_rename(wparam != 0);
            return 0;
        case WM_DESTROY:
            // The timer belongs to the window, so it is stopped as the window goes.
            KillTimer(window_, timer_seek);
            return 0;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

}  // namespace

void register_playlist_view(core::Host& host) {
    auto element = make_service<PlaylistViewElement>(host);
    host.registry().add_instance(service_ptr_t<ui_element>(element.get_ptr()));
    // The notifier is registered alongside the element and keeps a reference to it.
    host.registry().add_instance(service_ptr_t<playlist_callback_static>(make_service<PlaylistViewNotifier>(*element)));
}

}  // namespace orvex::app
