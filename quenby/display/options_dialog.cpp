/*
 * Runs the options dialog of one spectrum view. dialog_proc routes each message through handle to
 * a per-control handler, which writes the change straight into the view's settings and then calls
 * update_control to refresh dependent controls, relayout the view and enable Revert.
 * refresh_depth_ counts nested writes of controls from the settings; while it is above zero,
 * on_command ignores notifications and update_control skips the relayout and Revert, so
 * programmatic writes do not echo back as edits. on_init takes the snapshot before any control is
 * written, and cancel and revert reload it through the view. The channel menu reopens after each
 * choice, placing its highlight with posted keystrokes.
 */
#include "quenby/display/options_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "host/component_client.h"
#include "host/core_api.h"
#include "host/modeless_dialog.h"
#include "host/streams.h"
#include "orvex/shared/shared.h"
#include "quenby/analysis/notes.h"
#include "quenby/display/callback_guard.h"
#include "quenby/display/gdi.h"
#include "quenby/display/menu_point.h"
#include "quenby/display/options_rules.h"
#include "quenby/display/renderer.h"
#include "quenby/display/resource.h"
#include "quenby/display/spectrum_window.h"
#include "quenby/settings/config_file_dialogs.h"
#include "quenby/settings/element_config.h"
#include "quenby/settings/presets.h"

namespace quenby {

namespace {

// Module handle used to find the dialog template.
HINSTANCE module() { return static_cast<HINSTANCE>(orvex::module_handle()); }

// Control texts here are ASCII.
std::wstring wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

// Maps each of the five colour buttons to the setting it paints and edits; nullptr for any other
// id, which lets on_command tell colour buttons apart and on_draw_item decline other items.
uint32_t* colour_of(SpectrumSettings& s, int id) {
    switch (id) {
        case IDC_TEXT_COLOR: return &s.text_color;
        case IDC_BACKGROUND_COLOR: return &s.background_color;
        case IDC_WHITE_KEY_COLOR: return &s.white_key_color;
        case IDC_BLACK_KEY_COLOR: return &s.black_key_color;
        case IDC_PEAK_COLOR: return &s.peak_color;
        default: return nullptr;
    }
}

// Read-only edit controls send WM_CTLCOLORSTATIC; these ids are the ones that get the window
// background instead of the dialog face.
bool is_read_only_edit(int id) {
    return id == IDC_NOTE_FIRST || id == IDC_NOTE_LAST || id == IDC_AMPLITUDE_MIN || id == IDC_AMPLITUDE_MAX ||
           id == IDC_FFT_SIZE;
}

// Settings menu items.
enum : UINT { import_item = 1, export_item = 2, preset_1_item = 3, preset_2_item = 4 };

// The spinners whose ranges never change.
constexpr struct {
    // Spinner control id; its range is set once, in on_init.
    int id;
    SpinRange range;
} fixed_ranges[] = {
    {IDC_HOLD_TIME_SPIN, hold_time_range}, {IDC_GRAVITY_SPIN, gravity_range}, {IDC_INTERVAL_SPIN, interval_range},
    {IDC_FFT_SIZE_SPIN, {1024, 32768}},    {IDC_PITCH_SPIN, {220, 880}},      {IDC_TRANSPOSE_SPIN, {-12, 12}},
};

// The fields that take typing, each written by its spinner from one setting.
constexpr struct {
    // The edit whose EN_UPDATE and EN_KILLFOCUS identify this row.
    int edit;
    int spinner;
    // Reads the setting the field shows; refresh_controls and show_value_in_force both write the
    // spinner from it.
    int (*value)(const SpectrumBlock&);
} typed_fields[] = {
    {IDC_INTERVAL, IDC_INTERVAL_SPIN, [](const SpectrumBlock& s) { return int(s.interval); }},
    {IDC_PITCH, IDC_PITCH_SPIN, [](const SpectrumBlock& s) { return int(s.pitch_a4); }},
    {IDC_TRANSPOSE, IDC_TRANSPOSE_SPIN, [](const SpectrumBlock& s) { return int(s.transpose); }},
    {IDC_HOLD_TIME, IDC_HOLD_TIME_SPIN, [](const SpectrumBlock& s) { return int(s.peak_hold_time); }},
    {IDC_GRAVITY, IDC_GRAVITY_SPIN, [](const SpectrumBlock& s) { return int(s.peak_gravity); }},
};

}  // namespace

// A function-local static, so every dialog instance and picker shares one array of 16 colours,
// filled with white once and kept for the life of the program.
DWORD* SpectrumOptionsDialog::custom_colours() {
    static std::array<DWORD, 16> colours = [] {
        std::array<DWORD, 16> white;
        white.fill(0x00FFFFFF);
        return white;
    }();
    return colours.data();
}

// Destroying the window runs on_destroy and then WM_NCDESTROY, which clears the stored pointer
// before this object goes away.
SpectrumOptionsDialog::~SpectrumOptionsDialog() { close(); }

SpectrumSettings& SpectrumOptionsDialog::settings() { return view_.settings(); }

// Only one dialog per view: a second open just activates the existing one.
void SpectrumOptionsDialog::open() {
    if (window_) {
        SetActiveWindow(window_);
        return;
    }
    // The view's window is the owner, so there is no dialog without it.
    if (!view_.window()) return;
    // this travels as the WM_INITDIALOG parameter; window_ is set there, not from the return
    // value.
    CreateDialogParamW(module(), MAKEINTRESOURCEW(IDD_SPECTRUM_OPTIONS), view_.window(), dialog_proc,
                       reinterpret_cast<LPARAM>(this));
}

// window_ is cleared by the WM_NCDESTROY handling, not here.
void SpectrumOptionsDialog::close() {
    if (window_) DestroyWindow(window_);
}

INT_PTR CALLBACK SpectrumOptionsDialog::dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<SpectrumOptionsDialog*>(lp);
        // Stored before on_init so messages sent while the controls are being filled already find
        // the object.
        SetWindowLongPtrW(window, DWLP_USER, lp);
        self->window_ = window;
        guarded("options dialog", [&] { self->on_init(); });
        // The focus was given to the default button.
        return FALSE;
    }
    // Messages that arrive before WM_INITDIALOG find 0 here and get default handling.
    auto* self = reinterpret_cast<SpectrumOptionsDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self) return FALSE;
    // WM_NCDESTROY is the last message; clearing window_ lets open create the dialog anew.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        self->window_ = nullptr;
        return FALSE;
    }
    LRESULT result = 0;
    bool handled = false;
    guarded("options dialog", [&] { handled = self->handle(message, wp, lp, result); });
    if (!handled) return FALSE;
    // These messages answer through the procedure's own result, the rest through DWLP_MSGRESULT.
    if (message == WM_CTLCOLORSTATIC || message == WM_VKEYTOITEM) return INT_PTR(result);
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

bool SpectrumOptionsDialog::handle(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
    // The drag-list message is checked apart from the switch; on_drag fills result, and only a
    // returned move reorders the colours.
    if (message == ColourList::drag_message()) {
        if (auto move = colour_list_.on_drag(*reinterpret_cast<DRAGLISTINFO*>(lp), result))
            move_colour(move->from, move->to);
        return true;
    }
    switch (message) {
        case WM_COMMAND: on_command(LOWORD(wp), HIWORD(wp)); return true;
        case WM_NOTIFY: on_notify(*reinterpret_cast<NMHDR*>(lp)); return true;
        // The position is taken as a signed 16-bit value, so negative spinner positions such as
        // low amplitudes keep their sign.
        case WM_VSCROLL: on_scroll(reinterpret_cast<HWND>(lp), LOWORD(wp), short(HIWORD(wp))); return true;
        case WM_DRAWITEM: return on_draw_item(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        case WM_CTLCOLORSTATIC:
            // Other static controls keep default drawing.
            if (!is_read_only_edit(GetDlgCtrlID(reinterpret_cast<HWND>(lp)))) return false;
            SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            return true;
        case WM_VKEYTOITEM:
            if (reinterpret_cast<HWND>(lp) != colour_list_.list()) return false;
            // -1 asks the list to handle the key itself; -2 tells it the key was fully handled,
            // here by opening the picker on Space.
            result = -1;
            if (LOWORD(wp) == VK_SPACE && refresh_depth_ == 0) {
                edit_colour();
                result = -2;
            }
            return true;
        case WM_DROPFILES: on_drop_files(reinterpret_cast<HDROP>(wp)); return true;
        case WM_ENTERIDLE:
            // With MSGF_MENU the handle is the menu's window; returning false keeps default idle
            // handling.
            if (wp == MSGF_MENU) highlight_menu_item(reinterpret_cast<HWND>(lp));
            return false;
        // Closing the window behaves as Cancel and restores the snapshot.
        case WM_CLOSE: cancel(); return true;
        case WM_DESTROY: on_destroy(); return true;
        default: return false;
    }
}

void SpectrumOptionsDialog::on_init() {
    // Taken first because refresh_controls may bring values within the dialog's ranges, and Cancel
    // must restore the values as they were.
    snapshot_ = get_element_config(settings());
    for (const auto& fixed : fixed_ranges) set_spinner_range(fixed.id, fixed.range.low, fixed.range.high);
    for (const char* name : edge_names)
        SendDlgItemMessageW(window_, IDC_EDGE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(name).c_str()));
    for (const char* name : bar_style_names)
        SendDlgItemMessageW(window_, IDC_BAR_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(name).c_str()));
    // Moves reported through this callback take the same path as drag drops.
    colour_list_.attach(window_, IDC_COLOR_LIST, [this](ColourList::Move move) { move_colour(move.from, move.to); });
    refresh_controls();
    // Matches returning FALSE from WM_INITDIALOG, which leaves the focus where it is set here.
    SetFocus(GetDlgItem(window_, IDOK));
    // registered_ makes on_destroy remove the window from the manager once, and only if it was
    // added.
    orvex::standard_api_create_t<orvex::modeless_dialog_manager>()->add(window_);
    registered_ = true;
}

void SpectrumOptionsDialog::on_destroy() {
    colour_list_.detach();
    if (registered_) {
        registered_ = false;
        orvex::standard_api_create_t<orvex::modeless_dialog_manager>()->remove(window_);
    }
}

void SpectrumOptionsDialog::refresh_controls() {
    // Called from outside the dialog, so it may run when no dialog is open.
    if (!window_) return;
    // Owned pop-ups (a menu or a picker) would act on what is about to be replaced.
    for (HWND popup = GetWindow(window_, GW_ENABLEDPOPUP); popup && popup != window_;) {
        HWND owner = GetWindow(popup, GW_OWNER);
        SendMessageW(popup, WM_CLOSE, 0, 0);
        popup = owner;
    }
    // A running timer takes a period brought within range at once.
    if (keep_within_dialog_ranges(settings()) && view_.stop_timer()) view_.start_timer();
    // Raised so the control writes below are not taken as user edits.
    ++refresh_depth_;
    // Re-derives labels, enable states and the linked note and amplitude ranges from the settings.
    for (int id :
         {IDC_NOTE_FIRST_SPIN, IDC_NOTE_LAST_SPIN, IDC_AMPLITUDE_MIN_SPIN, IDC_AMPLITUDE_MAX_SPIN, IDC_CHANNELS,
          IDC_PEAKS, IDC_CUSTOM_FONT, IDC_FONT, IDC_USE_WHITE_KEY_COLOR, IDC_USE_BLACK_KEY_COLOR, IDC_USE_PEAK_COLOR,
          IDC_TEXT_COLOR, IDC_BACKGROUND_COLOR, IDC_WHITE_KEY_COLOR, IDC_BLACK_KEY_COLOR, IDC_PEAK_COLOR})
        update_control(id);
    const SpectrumSettings& s = settings();
    // Relies on the check box ids running consecutively from IDC_LEFT_LABELS to
    // IDC_USE_PEAK_COLOR, each mapped to its flag by check_box_flag.
    for (int id = IDC_LEFT_LABELS; id <= IDC_USE_PEAK_COLOR; ++id)
        CheckDlgButton(window_, id, s.has(check_box_flag(id)) ? BST_CHECKED : BST_UNCHECKED);
    set_spinner_position(IDC_NOTE_FIRST_SPIN, s.note_first);
    set_spinner_position(IDC_NOTE_LAST_SPIN, s.note_last);
    set_spinner_position(IDC_AMPLITUDE_MIN_SPIN, s.amplitude_min);
    set_spinner_position(IDC_AMPLITUDE_MAX_SPIN, s.amplitude_max);
    for (const auto& field : typed_fields) set_spinner_position(field.spinner, field.value(s));
    // The spinner shows the size itself: fft_size_log2 of 12 shows 4096.
    set_spinner_position(IDC_FFT_SIZE_SPIN, 1 << s.fft_size_log2);
    // An edge style outside the names list shows item 1.
    SendDlgItemMessageW(window_, IDC_EDGE, CB_SETCURSEL, s.edge_style() < edge_names.size() ? s.edge_style() : 1, 0);
    SendDlgItemMessageW(window_, IDC_BAR_STYLE, CB_SETCURSEL, s.bar_style, 0);
    // -1 leaves no colour selected.
    rebuild_colours(-1);
    --refresh_depth_;
}

void SpectrumOptionsDialog::enable_revert() { enable(IDC_REVERT, true); }

// On leaving a field, its spinner is rewritten from the setting under the depth counter, so the
// resulting EN_UPDATE is ignored.
void SpectrumOptionsDialog::show_value_in_force(int edit_id) {
    for (const auto& field : typed_fields) {
        if (field.edit != edit_id) continue;
        ++refresh_depth_;
        set_spinner_position(field.spinner, field.value(settings()));
        --refresh_depth_;
    }
}

void SpectrumOptionsDialog::show_font_face() {
    const FontBlock& font = settings().font;
    // The face is read as raw bytes at a fixed offset, with its length given by font_face_length,
    // so no terminator is needed.
    const auto face = reinterpret_cast<const char*>(font.data() + font_face_offset);
    uSetDlgItemText(window_, IDC_FONT, std::string(face, font_face_length(font)).c_str());
}

void SpectrumOptionsDialog::update_control(int id) {
    // Depth zero means a user change: the view relayouts at once and Revert becomes available.
    if (refresh_depth_ == 0) {
        view_.layout(true);
        enable_revert();
    }
    const SpectrumSettings& s = settings();
    switch (id) {
        case IDC_PEAKS:
            // Hold time and gravity apply only when peaks are shown.
            for (int control : {IDC_HOLD_TIME, IDC_HOLD_TIME_SPIN, IDC_GRAVITY, IDC_GRAVITY_SPIN})
                enable(control, s.has(peaks));
            break;
        case IDC_CUSTOM_FONT:
            enable(IDC_FONT, s.has(custom_font));
            show_font_face();
            break;
        case IDC_TOOLTIPS: view_.refresh_tooltip(); break;
        case IDC_USE_WHITE_KEY_COLOR: enable(IDC_WHITE_KEY_COLOR, s.has(use_white_key_color)); break;
        case IDC_USE_BLACK_KEY_COLOR: enable(IDC_BLACK_KEY_COLOR, s.has(use_black_key_color)); break;
        case IDC_USE_PEAK_COLOR: enable(IDC_PEAK_COLOR, s.has(use_peak_color)); break;
        case IDC_CHANNELS: uSetDlgItemText(window_, IDC_CHANNELS, channel_button_text(s.channel_mask).c_str()); break;
        case IDC_FONT: show_font_face(); break;
        case IDC_TEXT_COLOR:
        case IDC_BACKGROUND_COLOR:
        case IDC_WHITE_KEY_COLOR:
        case IDC_BLACK_KEY_COLOR:
        case IDC_PEAK_COLOR:
        // Repaints without erasing; on_draw_item draws these owner-drawn controls.
        case IDC_PREVIEW: InvalidateRect(GetDlgItem(window_, id), nullptr, FALSE); break;
        // The first note's value sets the range the last note's spinner may take, and the case
        // below does the reverse.
        case IDC_NOTE_FIRST_SPIN: {
            uSetDlgItemText(window_, IDC_NOTE_FIRST, label_text(note_label(s.note_first)).c_str());
            const SpinRange range = note_last_range(s);
            set_spinner_range(IDC_NOTE_LAST_SPIN, range.low, range.high);
            break;
        }
        case IDC_NOTE_LAST_SPIN: {
            uSetDlgItemText(window_, IDC_NOTE_LAST, label_text(note_label(s.note_last)).c_str());
            const SpinRange range = note_first_range(s);
            set_spinner_range(IDC_NOTE_FIRST_SPIN, range.low, range.high);
            break;
        }
        // The amplitude spinners limit each other the same way as the note spinners.
        case IDC_AMPLITUDE_MIN_SPIN: {
            const SpinRange range = amplitude_max_range(s);
            set_spinner_range(IDC_AMPLITUDE_MAX_SPIN, range.low, range.high);
            break;
        }
        case IDC_AMPLITUDE_MAX_SPIN: {
            const SpinRange range = amplitude_min_range(s);
            set_spinner_range(IDC_AMPLITUDE_MIN_SPIN, range.low, range.high);
            break;
        }
        default: break;
    }
}

void SpectrumOptionsDialog::set_spinner_range(int id, int low, int high) {
    // UDM_SETRANGE32 takes the low end in WPARAM and the high end in LPARAM.
    SendDlgItemMessageW(window_, id, UDM_SETRANGE32, WPARAM(low), LPARAM(high));
}

void SpectrumOptionsDialog::set_spinner_position(int id, int position) {
    SendDlgItemMessageW(window_, id, UDM_SETPOS32, 0, LPARAM(position));
}

int SpectrumOptionsDialog::spinner_position(int id) const {
    BOOL error = FALSE;
    return int(SendDlgItemMessageW(window_, id, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
}

void SpectrumOptionsDialog::enable(int id, bool enabled) { EnableWindow(GetDlgItem(window_, id), enabled); }

void SpectrumOptionsDialog::on_command(int id, int code) {
    // Notifications raised while controls are written from the settings are ignored.
    if (refresh_depth_ > 0) return;
    SpectrumSettings& s = settings();
    if (code == BN_CLICKED) {
        if (check_box_flag(id)) return on_check_box(id);
        if (colour_of(s, id)) return on_colour_button(id);
        switch (id) {
            case IDOK: return ok();
            case IDCANCEL: return cancel();
            case IDC_REVERT: return revert();
            case IDC_SETTINGS: return settings_menu();
            case IDC_ADD_COLOR: return add_colour();
            case IDC_REMOVE_COLOR: return remove_colour();
            case IDC_REVERSE_COLORS: return reverse_colours();
            case IDC_CHANNELS: return channel_menu();
            case IDC_FONT: return on_font_button();
            default: return;
        }
    }
    if (code == CBN_SELCHANGE && id == IDC_EDGE) {
        const LRESULT selected = SendDlgItemMessageW(window_, IDC_EDGE, CB_GETCURSEL, 0, 0);
        if (selected == CB_ERR) return;
        // Only the edge bits are replaced by the selection index: selection 2 sets flags to (flags
        // & ~edge) | (2 & edge).
        s.flags = (s.flags & ~uint32_t(edge)) | (uint32_t(selected) & edge);
        view_.apply_edge_style();
        enable_revert();
        return;
    }
    if (code == CBN_SELCHANGE && id == IDC_BAR_STYLE) {
        const LRESULT selected = SendDlgItemMessageW(window_, IDC_BAR_STYLE, CB_GETCURSEL, 0, 0);
        if (selected == CB_ERR) return;
        // The selection index is stored as the bar style, and the preview repaints.
        s.bar_style = uint8_t(selected);
        update_control(IDC_PREVIEW);
        return;
    }
    if (code == LBN_DBLCLK && id == IDC_COLOR_LIST) return edit_colour();
    // Text the field refused gives way to the value in force.
    if (code == EN_KILLFOCUS) return show_value_in_force(id);
    // Each typed field reads its value back through its spinner.
    if (code != EN_UPDATE) return;
    switch (id) {
        case IDC_INTERVAL:
            s.interval = uint16_t(spinner_position(IDC_INTERVAL_SPIN));
            // A running timer takes the new period at once; a stopped one stays stopped.
            if (view_.stop_timer()) view_.start_timer();
            break;
        case IDC_PITCH:
        case IDC_TRANSPOSE:
            if (id == IDC_PITCH)
                s.pitch_a4 = uint16_t(spinner_position(IDC_PITCH_SPIN));
            else
                s.transpose = int8_t(spinner_position(IDC_TRANSPOSE_SPIN));
            // Pitch and transpose change what the tooltip and the display show, so both are
            // refreshed.
            view_.update_tooltip();
            view_.update(-1, true);
            break;
        case IDC_HOLD_TIME: s.peak_hold_time = uint16_t(spinner_position(IDC_HOLD_TIME_SPIN)); break;
        case IDC_GRAVITY: s.peak_gravity = uint16_t(spinner_position(IDC_GRAVITY_SPIN)); break;
        default: return;
    }
    // Reached only for the fields handled above.
    enable_revert();
}

void SpectrumOptionsDialog::on_notify(const NMHDR& header) {
    // UDN_DELTAPOS arrives before the spinner moves, so rewriting iDelta changes how far it steps;
    // the 0 result lets the step go ahead.
    if (header.code != UDN_DELTAPOS) return;
    auto& change = const_cast<NMUPDOWN&>(reinterpret_cast<const NMUPDOWN&>(header));
    const int id = int(header.idFrom);
    if (id != IDC_FFT_SIZE_SPIN) {
        change.iDelta = spin_delta(id, change.iDelta);
        return;
    }
    SpectrumSettings& s = settings();
    // fft_step takes the current log2 size, the shown position and the requested step, and returns
    // the new log2 size and the delta that makes the spinner show the matching size.
    const FftStep step = fft_step(s.fft_size_log2, change.iPos, change.iDelta);
    s.fft_size_log2 = step.fft_size_log2;
    change.iDelta = step.delta;
    if (step.changed) {
        view_.update(-1, true);
        enable_revert();
    }
}

void SpectrumOptionsDialog::on_scroll(HWND spinner, int code, int position) {
    // Only the final position writes a setting.
    if (code != SB_THUMBPOSITION) return;
    SpectrumSettings& s = settings();
    const int id = GetDlgCtrlID(spinner);
    switch (id) {
        case IDC_NOTE_FIRST_SPIN: s.note_first = uint8_t(position); break;
        case IDC_NOTE_LAST_SPIN: s.note_last = uint8_t(position); break;
        case IDC_AMPLITUDE_MIN_SPIN: s.amplitude_min = int8_t(position); break;
        case IDC_AMPLITUDE_MAX_SPIN: s.amplitude_max = int8_t(position); break;
        default: return;
    }
    update_control(id);
}

bool SpectrumOptionsDialog::on_draw_item(const DRAWITEMSTRUCT& item) {
    const int id = int(item.CtlID);
    const RECT& r = item.rcItem;
    // Fills paint with the context's own brush.
    SelectGuard brush(item.hDC, GetStockObject(DC_BRUSH));
    if (id == IDC_COLOR_LIST) {
        colour_list_.draw(item, colours());
        return true;
    }
    if (id == IDC_PREVIEW) {
        // The gradient fills the item's full width and height.
        fill_gradient(item.hDC, settings(), r.right - r.left, r.bottom - r.top);
        return true;
    }
    const uint32_t* colour = colour_of(settings(), id);
    if (!colour) return false;
    fill(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, *colour);
    // The focus rectangle sits 2 pixels inside the colour swatch.
    if (item.itemState & ODS_FOCUS) {
        RECT focus = r;
        InflateRect(&focus, -2, -2);
        DrawFocusRect(item.hDC, &focus);
    }
    return true;
}

void SpectrumOptionsDialog::on_drop_files(HDROP drop) {
    import_dropped(window_, drop, settings(), &view_);
    // Releases the system's drop data once the import has read it.
    DragFinish(drop);
}

// Keeps the settings as they stand; WM_DESTROY then unregisters the dialog.
void SpectrumOptionsDialog::ok() { DestroyWindow(window_); }

void SpectrumOptionsDialog::cancel() {
    // Closed first, so the snapshot comes back exactly as taken: an open dialog would bring
    // its values within the dialog's ranges.
    DestroyWindow(window_);
    load_snapshot();
}

void SpectrumOptionsDialog::revert() {
    load_snapshot();
    // Focus moves to OK before Revert is disabled, so focus does not stay on a disabled button.
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window_, IDOK)), TRUE);
    enable(IDC_REVERT, false);
}

void SpectrumOptionsDialog::load_snapshot() {
    // Without a snapshot there is nothing to restore.
    if (!snapshot_) return;
    orvex::stream_reader_memory reader(snapshot_->get_data(), snapshot_->get_data_size());
    view_.load_settings(reader);
}

void SpectrumOptionsDialog::on_check_box(int id) {
    SpectrumSettings& s = settings();
    const uint32_t flag = check_box_flag(id);
    if (IsDlgButtonChecked(window_, id) == BST_CHECKED)
        s.flags |= flag;
    else
        s.flags &= ~flag;
    // Toggling the custom font makes the view follow the default font again.
    if (id == IDC_CUSTOM_FONT) view_.follow_default_font();
    update_control(id);
}

bool SpectrumOptionsDialog::may_open_modal() {
    // When another modal dialog is up, it is poked instead and the picker does not open.
    if (ModalDialog_CanCreateNew()) return true;
    ModalDialog_PokeExisting();
    return false;
}

bool SpectrumOptionsDialog::pick_colour(uint32_t& colour) {
    if (!may_open_modal()) return false;
    // The picker works on a copy, so a cancelled pick leaves the colour unchanged.
    DWORD chosen = colour;
    if (!uChooseColor(&chosen, window_, custom_colours())) return false;
    colour = chosen;
    return true;
}

void SpectrumOptionsDialog::on_colour_button(int id) {
    if (pick_colour(*colour_of(settings(), id))) update_control(id);
}

void SpectrumOptionsDialog::on_font_button() {
    if (!may_open_modal()) return;
    t_font_description font;
    SpectrumSettings& s = settings();
    // The byte copies in both directions rely on the two sizes being equal.
    static_assert(sizeof font == sizeof s.font);
    std::memcpy(&font, s.font.data(), sizeof font);
    // A cancelled font dialog leaves the stored font as it was.
    if (!font.popup_dialog(window_)) return;
    std::memcpy(s.font.data(), &font, sizeof font);
    update_control(IDC_FONT);
}

int SpectrumOptionsDialog::track_menu(HMENU menu, int button_id) {
    RECT button{};
    GetWindowRect(GetDlgItem(window_, button_id), &button);
    // The menu opens at the button's bottom-left corner, moved horizontally into a monitor's work
    // area when that point lies on none.
    const POINT pt = onto_monitor(POINT{button.left, button.bottom});
    // The button's rectangle is the area the menu keeps clear; TPM_VERTICAL makes it avoid that
    // area by moving up or down.
    TPMPARAMS keep_clear{sizeof keep_clear, button};
    // TPM_RETURNCMD returns the chosen item id, or 0 when the menu is dismissed.
    return int(TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL | TPM_RETURNCMD, pt.x, pt.y, window_,
                                &keep_clear));
}

namespace {

// The thread's open pop-up menu: a visible window of the system's menu class.
BOOL CALLBACK find_menu_window(HWND window, LPARAM out) {
    // Eight characters hold the menu class name and its terminator; longer names are cut short and
    // fail the comparison.
    wchar_t name[8];
    if (!IsWindowVisible(window) || !GetClassNameW(window, name, 8) || std::wcscmp(name, L"#32768") != 0) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    // FALSE stops the enumeration at the first visible menu window.
    return FALSE;
}

}  // namespace

void SpectrumOptionsDialog::highlight_menu_item(HWND menu_window) {
    // -1 means no item waits to be highlighted.
    if (menu_highlight_ < 0) return;
    // When the message carries no menu window, the thread's visible menu window is searched for.
    if (!menu_window) {
        EnumThreadWindows(GetCurrentThreadId(), find_menu_window, reinterpret_cast<LPARAM>(&menu_window));
        if (!menu_window) return;
    }
    // A popup menu has no call that selects an item; the keys a person would press do it, on
    // every system. Home, then Down to the item.
    auto press = [menu_window](WPARAM key) {
        PostMessageW(menu_window, WM_KEYDOWN, key, 1);
        // The WM_KEYUP parameter gives a repeat count of 1, the key previously down (bit 30) and a
        // release (bit 31).
        PostMessageW(menu_window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    };
    press(VK_HOME);
    // With menu_highlight_ 2, Home then Down twice reaches the third selectable item; the keyboard
    // skips separators.
    for (int i = 0; i < menu_highlight_; ++i) press(VK_DOWN);
    // Reset so later idle messages leave the user's own navigation alone.
    menu_highlight_ = -1;
}

void SpectrumOptionsDialog::settings_menu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, import_item, L"&Import...");
    AppendMenuW(menu, MF_STRING, export_item, L"&Export...");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, preset_1_item, L"Preset &1");
    AppendMenuW(menu, MF_STRING, preset_2_item, L"Preset &2");
    const int chosen = track_menu(menu, IDC_SETTINGS);
    // Destroyed right after tracking; the chosen id is already in hand.
    DestroyMenu(menu);
    switch (chosen) {
        case import_item: import_settings(window_, nullptr, settings(), &view_); break;
        case export_item: export_settings(window_, settings()); break;
        case preset_1_item: load_preset(settings(), 1, &view_); break;
        case preset_2_item: load_preset(settings(), 2, &view_); break;
        default: break;
    }
}

void SpectrumOptionsDialog::channel_menu() {
    // The menu opens again after each choice, so several channels can be toggled in a row; it
    // opens on the item just toggled, so the keyboard goes on from there.
    for (int highlight = -1;;) {
        // Re-read each round, so the checks show the latest choice.
        const uint32_t mask = settings().channel_mask;
        HMENU menu = CreatePopupMenu();
        // All Channels shows checked only when the mask equals all_channels exactly.
        AppendMenuW(menu, MF_STRING | (mask == all_channels ? MF_CHECKED : 0), all_channels_item, L"&All Channels");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        for (size_t bit = 0; bit < channel_names.size(); ++bit)
            AppendMenuW(menu, MF_STRING | (mask & (1u << bit) ? MF_CHECKED : 0), UINT_PTR(1u << bit),
                        wide(channel_names[bit].name).c_str());
        // Set before tracking so WM_ENTERIDLE during the menu loop applies it, and cleared after
        // in case it was never used.
        menu_highlight_ = highlight;
        const int chosen = track_menu(menu, IDC_CHANNELS);
        menu_highlight_ = -1;
        DestroyMenu(menu);
        // 0 means the menu was dismissed; a null window_ means the dialog was destroyed while the
        // menu was open.
        if (chosen <= 0 || !window_) return;
        highlight = channel_menu_position(unsigned(chosen));
        // The new mask is derived from the mask the menu showed and the chosen item.
        settings().channel_mask = choose_channel(mask, unsigned(chosen));
        update_control(IDC_CHANNELS);
    }
}

std::vector<uint32_t>& SpectrumOptionsDialog::colours() { return settings().bar_colors.value(); }

void SpectrumOptionsDialog::rebuild_colours(int selection) {
    // The list is rebuilt for the current count with the given selection, and the preview repaints
    // to match.
    colour_list_.rebuild(colours().size(), selection);
    update_control(IDC_PREVIEW);
}

void SpectrumOptionsDialog::add_colour() {
    std::vector<uint32_t>& list = colours();
    const int count = int(list.size());
    // Capped at 255 because the count is stored in bar_color_count as a uint8_t.
    if (count >= 255) return;
    const int selected = colour_list_.selection();
    // The picker starts from the selected colour, or the last one when none is selected.
    const int source = selected < 0 ? count - 1 : selected;
    uint32_t colour = list[size_t(source)];
    if (!pick_colour(colour)) return;
    list.push_back(colour);
    // bar_color_count is kept in step with the list's size.
    settings().bar_color_count = uint8_t(list.size());
    // Appended at the end, then moved just after the source: with 4 colours and index 1 selected,
    // it goes in at index 4 and moves to index 2.
    rebuild_colours(move_entry(list, count, source + 1));
}

void SpectrumOptionsDialog::remove_colour() {
    std::vector<uint32_t>& list = colours();
    const int selected = colour_list_.selection();
    // At least one colour always remains.
    if (selected < 0 || list.size() <= 1) return;
    list.erase(list.begin() + selected);
    settings().bar_color_count = uint8_t(list.size());
    // Removing index 2 of 3 selects the new last entry, index 1.
    rebuild_colours(std::min(selected, int(list.size()) - 1));
}

void SpectrumOptionsDialog::reverse_colours() {
    std::reverse(colours().begin(), colours().end());
    rebuild_colours(-1);
}

void SpectrumOptionsDialog::edit_colour() {
    const int selected = colour_list_.selection();
    if (selected < 0) return;
    uint32_t colour = colours()[size_t(selected)];
    if (!pick_colour(colour)) return;
    colours()[size_t(selected)] = colour;
    rebuild_colours(selected);
}

// The list is rebuilt selecting the index move_entry returns.
void SpectrumOptionsDialog::move_colour(int from, int to) { rebuild_colours(move_entry(colours(), from, to)); }

}  // namespace quenby
