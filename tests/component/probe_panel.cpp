// The probe's panel for the Panels window: a solid colour from its configuration, the
// host's panel font when the host offers its font service (its own font otherwise), one menu
// command, and a log of what the host does to it (probe_ui_api.h).
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/core_api.h"
#include "host/exceptions.h"
#include "host/panel.h"
#include "host/service_factory.h"
#include "tests/component/probe_ui_api.h"

namespace probe {

using namespace orvex;

namespace {

// Window class name. It is registered on every first creation; when the class already exists,
// RegisterClassW fails harmlessly and CreateWindowExW uses the existing class.
constexpr wchar_t panel_class[] = L"ProbePanel";
// Upper bound on the configuration size that set_config accepts; a larger size throws before any
// buffer is allocated or any byte is read.
constexpr size_t max_config = 4096;

// Asks for the module that contains this function's own address, without touching its reference
// count, so the window class is registered under the module holding this code.
HINSTANCE panel_module() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&panel_module), &module);
    return module;
}

// Makes log text from a wide string: characters below 128 are kept and all others become '?', so
// L"Ségoe" gives "S?goe".
std::string narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) out += *text < 128 ? char(*text) : '?';
    return out;
}

// A leaf command with no children; running it only adds "panel command" to the log.
class Command : public panel_menu_node {
public:
    uint32_t get_type() override { return type_command; }
    void get_display_data(string_out& name, uint32_t& flags) override {
        name.set_string("Probe panel command");
        flags = 0;
    }
    size_t get_children_count() override { return 0; }
    service_ptr_t<panel_menu_node> get_child(size_t) override { return nullptr; }
    bool get_description(string_out& out) override {
        out.set_string("Logs that it ran.");
        return true;
    }
    void execute() override { note("panel command"); }
};

class Panel : public panel_window, private panel_font_listener {
public:
    // colour() reads these four bytes as 0x00008000 (green 0x80). The fourth byte brings the size
    // to 4, so the default is not treated as a short configuration.
    Panel() : bytes_{0x00, 0x80, 0x00, 0x00} {}  // dark green unless configured
    // A panel that is dropped without destroy_window still deregisters its font listener and frees
    // its window and font.
    ~Panel() { destroy_window(); }

    guid get_extension_guid() override { return panel_guid; }
    void get_name(string_out& out) override { out.set_string("Probe panel"); }
    // Reads into a fresh buffer, looping because read may return fewer bytes than asked for.
    // bytes_ is replaced only after all size bytes have arrived, so an oversized or truncated
    // configuration throws and leaves the current colour. A size of 0 empties bytes_, which paints
    // empty_colour.
    void set_config(stream_reader* reader, size_t size, abort_callback& abort) override {
        if (size > max_config) throw exception_io_data("probe panel configuration too large");
        std::vector<uint8_t> bytes(size);
        size_t got = 0;
        while (got < size) {
            const size_t n = reader->read(bytes.data() + got, size - got, abort);
            if (n == 0) throw exception_io_data("probe panel configuration truncated");
            got += n;
        }
        bytes_ = std::move(bytes);
        note("panel config " + hex(bytes_));
        // Before the window exists, there is nothing to repaint; the first paint uses the new
        // bytes.
        if (window_) InvalidateRect(window_, nullptr, FALSE);
    }
    void get_config(stream_writer* writer, abort_callback& abort) override {
        writer->write(bytes_.data(), bytes_.size(), abort);
    }
    void import_config(stream_reader* reader, size_t size, abort_callback& abort) override {
        set_config(reader, size, abort);
    }
    void export_config(stream_writer* writer, abort_callback& abort) override { get_config(writer, abort); }
    bool have_config_popup() override { return false; }
    bool show_config_popup(HWND) override { return false; }
    void get_menu_items(panel_menu_hook& hook) override {
        // Each call hands the hook a new Command node.
        service_ptr_t<panel_menu_node> node = make_service<Command>();
        hook.add_node(node.get_ptr());
    }
    bool get_description(string_out& out) override {
        out.set_string("A test panel of the stand-in host.");
        return true;
    }
    void get_category(string_out& out) override { out.set_string("Probes"); }
    bool get_short_name(string_out& out) override {
        out.set_string("Probe");
        return true;
    }
    bool get_prefer_multiple_instances() override { return true; }
    uint32_t get_type() override { return panel_type_panel; }
    bool get_is_single_instance() override { return false; }
    bool is_available(panel_host*) override { return true; }

    // A second call only reparents the existing window and keeps its font and listener. The first
    // call passes this as the creation parameter, which procedure stores. It then takes the first
    // font manager that the host enumerates, if there is one, as fonts_ and registers this panel
    // with it. take_font then picks the host font or the panel's own.
    HWND create_or_transfer_window(HWND parent, panel_host*) override {
        if (window_) {
            SetParent(window_, parent);
            note("panel transfer");
            return window_;
        }
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.hInstance = panel_module();
        wc.lpszClassName = panel_class;
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, panel_class, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                                  wc.hInstance, this);
        // A failed window creation reaches the host as exception_out_of_memory.
        if (!window_) throw exception_out_of_memory();
        note("panel create " + hex(bytes_));
        service_enum_t<panel_font_manager> fonts;
        if (fonts.next(fonts_)) fonts_->register_listener(this);
        take_font();
        return window_;
    }
    // The listener goes first, so no font change arrives once the window is gone. GWLP_USERDATA is
    // cleared before DestroyWindow, so the messages of the destruction reach DefWindowProcW and
    // not this object. A second call finds every member reset and does nothing.
    void destroy_window() override {
        if (fonts_) {
            fonts_->deregister_listener(this);
            fonts_.release();
        }
        if (window_) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
            window_ = nullptr;
            note("panel destroy");
        }
        if (font_) DeleteObject(font_);
        font_ = nullptr;
    }
    HWND get_wnd() override { return window_; }
    ui_size_limits get_size_limits() override { return {}; }

private:
    // The changed bits are logged in decimal before the font is rebuilt.
    void on_font_changed(uint32_t changed) override {
        note("panel fonts changed " + std::to_string(changed));
        take_font();
    }

    // The host's panel font when it offers one; the system's GUI font otherwise.
    void take_font() {
        // The old font is deleted first; while font_ is null, paint falls back to the stock GUI
        // font.
        if (font_) DeleteObject(font_);
        font_ = nullptr;
        if (fonts_) {
            LOGFONTW lf{};
            fonts_->get_font(panel_font_manager::font_panels, lf);
            font_ = CreateFontIndirectW(&lf);
            note("panel font host " + narrow(lf.lfFaceName));
        } else {
            note("panel font own");
        }
        if (window_) InvalidateRect(window_, nullptr, FALSE);
    }

    // Fewer than 4 bytes give empty_colour. Otherwise bytes 0, 1 and 2 are red, green and blue,
    // and later bytes are ignored; for example {FF,00,00,00} gives 0x000000FF, red.
    COLORREF colour() const {
        if (bytes_.size() < 4) return empty_colour;
        return COLORREF(bytes_[0] | bytes_[1] << 8 | bytes_[2] << 16);
    }

    void paint() {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        RECT c;
        GetClientRect(window_, &c);
        HBRUSH fill = CreateSolidBrush(colour());
        FillRect(dc, &c, fill);
        DeleteObject(fill);
        // The previous font is put back before EndPaint, so the DC does not keep the panel's font.
        // The label shows which source is in use.
        HGDIOBJ previous = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextW(dc, fonts_ ? L"Probe panel: host font" : L"Probe panel: own font", -1, &c,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, previous);
        EndPaint(window_, &ps);
    }

    // WM_NCCREATE carries the Panel pointer from CreateWindowExW into GWLP_USERDATA. Messages that
    // come before it, or before window_ is set (during CreateWindowExW itself), go to
    // DefWindowProcW. Exceptions from painting are caught and logged as "error", so none crosses
    // the window procedure.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
        auto* self = reinterpret_cast<Panel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self || !self->window_) return DefWindowProcW(window, message, wparam, lparam);
        try {
            if (message == WM_PAINT) {
                self->paint();
                return 0;
            }
            // The background is never erased, because paint fills the whole client area itself.
            if (message == WM_ERASEBKGND) return 1;
        } catch (...) {
            note("error");
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    std::vector<uint8_t> bytes_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    service_ptr_t<panel_font_manager> fonts_;
};

service_factory_t<Panel> panel_factory;

}  // namespace

}  // namespace probe
