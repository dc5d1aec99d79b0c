// The probe's UI element: solid colours, a log of what the host does, deferred release on
// request (probe_ui_api.h).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "host/core_api.h"
#include "host/exceptions.h"
#include "host/main_thread.h"
#include "host/mainmenu.h"
#include "host/service_factory.h"
#include "host/ui_element.h"
#include "orvex/shared/shared.h"
#include "tests/component/probe_ui_api.h"

namespace probe {

using namespace orvex;

namespace {

// Same lookup as in probe_dialog.cpp: the handle of the module containing this function, used both
// to register and to create the element's window class.
HINSTANCE module_instance() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&module_instance), &module);
    return module;
}

// A function-local static, so the log exists before its first use; entries accumulate until the
// Log command shows and clears them.
std::vector<std::string>& ui_log() {
    static std::vector<std::string> log;
    return log;
}
void log(const std::string& entry) { ui_log().push_back(entry); }

class Config : public ui_element_config {
public:
    // Owns its own copy of the bytes, so a configuration handed out stays as it was when the
    // instance later changes its own.
    explicit Config(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    guid get_guid() const override { return element_guid; }
    const void* get_data() const override { return bytes_.data(); }
    size_t get_data_size() const override { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> bytes_of(ui_element_config* config) {
    // A missing or empty configuration yields no bytes, and get_data is never called in that case.
    if (!config || !config->get_data_size()) return {};
    const auto* p = static_cast<const uint8_t*>(config->get_data());
    return {p, p + config->get_data_size()};
}

class Instance;
// Every live instance, in the order the constructor's front insertion gives; bump tries them in
// this order.
std::vector<Instance*>& live() {
    static std::vector<Instance*> instances;  // newest first
    return instances;
}

// Keeps the instance alive until the main thread runs this task, whose only work is to drop it.
class ReleaseTask : public main_thread_callback {
public:
    explicit ReleaseTask(service_base* held) { held_.attach(held); }
    void callback_run() override { held_.release(); }

private:
    service_ptr_t<service_base> held_;
};

class Instance final : public ui_element_instance {
public:
    // Logs the configuration in hex, for example "instantiate ff00000000" for the default, before
    // creating the window. The instance is passed as the creation parameter so procedure can find
    // it.
    Instance(HWND parent, ui_element_config* config, ui_element_instance_callback* callback) : callback_(callback) {
        bytes_ = bytes_of(config);
        log("instantiate " + hex(bytes_));
        window_ = CreateWindowExW(0, L"ProbeElement", L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 10, 10, parent, nullptr,
                                  module_instance(), this);
        // A failed window creation surfaces as an exception, before the instance joins the live
        // list.
        if (!window_) throw exception_out_of_memory();
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, nullptr, nullptr,
                                   module_instance(), nullptr);
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 0);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The tooltip subclasses the element window to see its mouse messages, and the tool is
        // identified by that window's handle.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(window_);
        tool.lpszText = const_cast<wchar_t*>(L"Probe\r\ntip");
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // Logs "font yes" or "font no", depending on whether the host supplied a default font that
        // GetObjectW can read.
        log_font("font");
        live().insert(live().begin(), this);
    }

    int add_ref() noexcept override { return ++refs_; }
    // With no defer flag, a count that reaches zero destroys the window and tooltip and deletes
    // the instance at once.
    int release() noexcept override {
        int left = --refs_;
        if (left > 0) return left;
        // When the flags byte asks for deferred release, the first drop to zero does not delete.
        // refs_ goes back to 1 and a ReleaseTask holding this instance is queued. When that task
        // releases it, the count falls to zero again, deferred_ is now set, and the instance is
        // destroyed then.
        if ((flags() & flag_defer_release) && !deferred_) {
            deferred_ = true;
            refs_ = 1;
            log("release deferred");
            standard_api_create_t<main_thread_callback_manager>()->add_callback(make_service<ReleaseTask>(this));
            return 0;
        }
        log("release");
        // IsWindow skips handles that are already gone; WM_NCDESTROY clears window_ for this
        // reason.
        if (IsWindow(window_)) DestroyWindow(window_);
        if (IsWindow(tooltip_)) DestroyWindow(tooltip_);
        log("deleted");
        delete this;
        return 0;
    }

    HWND get_wnd() override { return window_; }
    // Replaces all the bytes, so both colour and flags follow the new configuration, and the
    // repaint is requested without erasing.
    void set_configuration(ui_element_config* config) override {
        bytes_ = bytes_of(config);
        log("set_configuration " + hex(bytes_));
        InvalidateRect(window_, nullptr, FALSE);
    }
    // Hands out a fresh Config built from a copy of the current bytes.
    service_ptr_t<ui_element_config> get_configuration() override { return make_service<Config>(bytes_); }
    guid get_guid() override { return element_guid; }
    guid get_subclass() override { return null_guid; }
    double get_focus_priority() override { return 0; }
    void set_default_focus() override { SetFocus(window_); }
    bool get_focus_priority_subclass(double&, const guid&) override { return false; }
    bool set_default_focus_subclass(const guid&) override { return false; }
    ui_size_limits get_size_limits() override { return {}; }
    void notify(const guid& what, size_t p1, size_t p2, size_t) override {
        // Visibility changes log both parameters as numbers; font changes log again whether a
        // default font is available.
        if (what == ui_element_notify::visibility_changed)
            log("visibility " + std::to_string(p1) + " " + std::to_string(p2));
        else if (what == ui_element_notify::font_changed)
            log_font("font changed");
    }
    bool edit_mode_context_menu_test(const tagPOINT&, bool) override { return true; }
    void edit_mode_context_menu_build(const tagPOINT&, bool, HMENU menu, uint32_t first) override {
        // Logs how many items the menu already held, then appends two items with the ids first and
        // first + 1.
        log("context build " + std::to_string(GetMenuItemCount(menu)));
        AppendMenuW(menu, MF_STRING, first, L"Probe A");
        AppendMenuW(menu, MF_STRING, first + 1, L"Probe B");
    }
    void edit_mode_context_menu_command(const tagPOINT&, bool, uint32_t id, uint32_t first) override {
        // Logs the item's offset from first: 0 for Probe A, 1 for Probe B.
        log("context command " + std::to_string(id - first));
    }
    bool edit_mode_context_menu_get_focus_point(tagPOINT&) override { return false; }
    bool edit_mode_context_menu_get_description(uint32_t id, uint32_t first, string_out& out) override {
        // Only the two appended ids have help text; any other id returns false.
        if (id == first) out.set_string("Probe A help");
        else if (id == first + 1) out.set_string("Probe B help");
        else return false;
        return true;
    }

    // Asks the host to activate this instance, and the answer decides whether bump stops here.
    bool activate() { return callback_->request_activation(this); }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        // The instance pointer passed to CreateWindowExW is stored on WM_NCCREATE. Messages that
        // arrive before it find no instance and get default handling.
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
        auto* self = reinterpret_cast<Instance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return DefWindowProcW(window, message, wparam, lparam);
        // Exceptions must not cross back into Windows through a window procedure, so any exception
        // thrown by handle is logged as "error" and the message counts as handled.
        try {
            return self->handle(window, message, wparam, lparam);
        } catch (...) {
            log("error");
            return 0;
        }
    }

private:
    // Private so that only release can delete the instance. It also removes the instance from the
    // live list, so bump never reaches a deleted instance.
    ~Instance() {
        live().erase(std::remove(live().begin(), live().end(), this), live().end());
    }

    // The fifth byte holds the flags; shorter configurations have none.
    uint8_t flags() const { return bytes_.size() > 4 ? bytes_[4] : 0; }
    COLORREF colour() const {
        if (bytes_.size() < 4) return empty_colour;
        // The first four bytes form the colour, least significant first: the default FF 00 00 00
        // gives 0x000000FF, which is red in a COLORREF. Configurations shorter than four bytes use
        // empty_colour.
        return COLORREF(bytes_[0] | bytes_[1] << 8 | bytes_[2] << 16 | uint32_t(bytes_[3]) << 24);
    }
    void set_colour(uint32_t c) {
        // Grows a short configuration to four bytes but leaves any flags byte beyond them
        // untouched.
        if (bytes_.size() < 4) bytes_.resize(4);
        for (int i = 0; i < 4; ++i) bytes_[size_t(i)] = uint8_t(c >> (8 * i));
        InvalidateRect(window_, nullptr, FALSE);
    }
    void log_font(const char* what) {
        HFONT font = callback_->query_font(ui_font::default_font);
        LOGFONTW lf{};
        log(std::string(what) + (font && GetObjectW(font, sizeof lf, &lf) ? " yes" : " no"));
    }

    void paint(HWND window) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT c;
        GetClientRect(window, &c);
        RECT left = c, right = c;
        // Splits the client area at half its width: with a width of 101, the left part covers 0 to
        // 50 and the right part 50 to 101.
        left.right = right.left = c.right / 2;
        // The left part shows the configured colour and the right part the fixed right_colour;
        // both brushes are deleted once used.
        HBRUSH a = CreateSolidBrush(colour()), b = CreateSolidBrush(right_colour);
        FillRect(dc, &left, a);
        FillRect(dc, &right, b);
        DeleteObject(a);
        DeleteObject(b);
        EndPaint(window, &ps);
    }

    void own_menu(POINT at) {
        // A context menu opened from the keyboard arrives with -1, -1, so the menu is placed at
        // the centre of the window instead.
        if (at.x == -1 && at.y == -1) {
            RECT r;
            GetWindowRect(window_, &r);
            at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, L"Red");
        AppendMenuW(menu, MF_STRING, 2, L"Green");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 3, L"Greyed");
        // TPM_RETURNCMD makes the call return the chosen id instead of sending a command, and 0
        // comes back when nothing is picked; the greyed item cannot be chosen.
        const int chosen =
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
        DestroyMenu(menu);
        log("own menu " + std::to_string(chosen));
        if (chosen == 1) set_colour(default_colour);
        if (chosen == 2) set_colour(green_colour);
    }

    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        // The casts to short keep negative coordinates: a high word of 0xFFFF becomes -1, which
        // the context-menu case relies on.
        const int x = short(LOWORD(lparam)), y = short(HIWORD(lparam));
        switch (message) {
            case WM_PAINT:
                paint(window);
                return 0;
            case WM_ERASEBKGND:
                // Painting fills the whole client area, so the background erase is skipped.
                return 1;
            case WM_LBUTTONDOWN:
                log("left " + std::to_string(x) + " " + std::to_string(y));
                return 0;
            // Double-clicks arrive only because the window class has CS_DBLCLKS.
            case WM_LBUTTONDBLCLK: {
                log("left double " + std::to_string(x) + " " + std::to_string(y));
                auto methods = standard_api_create_t<ui_element_common_methods>();
                auto v2 = methods.query<ui_element_common_methods_v2>();
                // When the v2 methods are missing, procedure catches this exception and logs
                // "error".
                if (!v2) throw exception_service_extension_not_found();
                service_ptr_t<ui_element> element;
                // Full screen is toggled only when the host finds an element with this element's
                // GUID.
                if (methods->find_by_guid(element_guid, element)) {
                    log("full screen");
                    v2->toggle_fullscreen(element.get_ptr(), get_core()->get_main_window());
                }
                return 0;
            }
            case WM_MBUTTONDOWN:
                log("middle " + std::to_string(x) + " " + std::to_string(y));
                // A middle click deactivates the tooltip, and nothing here turns it back on.
                SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
                return 0;
            case WM_KEYDOWN:
                log("key " + std::to_string(wparam));
                return 0;
            case WM_CONTEXTMENU:
                // In edit mode the message goes to default handling, which passes it on to the
                // parent window; otherwise the element shows its own menu.
                if (callback_->is_edit_mode_enabled()) return DefWindowProcW(window, message, wparam, lparam);
                own_menu(POINT{x, y});
                return 0;
            case WM_DESTROY:
                log("destroy");
                return 0;
            case WM_NCDESTROY:
                // Cleared here so release does not try to destroy a window that no longer exists.
                window_ = nullptr;
                return DefWindowProcW(window, message, wparam, lparam);
            default:
                return DefWindowProcW(window, message, wparam, lparam);
        }
    }

    std::atomic<int> refs_{0};
    // Makes sure a release is deferred at most once.
    bool deferred_ = false;
    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;
    std::vector<uint8_t> bytes_;
    service_ptr_t<ui_element_instance_callback> callback_;
};

class Element : public ui_element_v2 {
public:
    // Registers the ProbeElement window class used by every instance window, with
    // Instance::procedure as its window procedure.
    Element() {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Instance::procedure;
        wc.hInstance = module_instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"ProbeElement";
        RegisterClassW(&wc);
    }
    guid get_guid() override { return element_guid; }
    guid get_subclass() override { return null_guid; }
    void get_name(string_out& out) override { out.set_string("Probe element"); }
    service_ptr_t<ui_element_instance> instantiate(HWND parent, ui_element_config* config,
                                                   ui_element_instance_callback* callback) override {
        // Each call builds a new Instance, which adds itself to the front of the live list.
        return service_ptr_t<ui_element_instance>(new Instance(parent, config, callback));
    }
    service_ptr_t<ui_element_config> get_default_configuration() override {
        // Five bytes: the colour FF 00 00 00 and a flags byte of zero, so no flags are set.
        return make_service<Config>(std::vector<uint8_t>{0xFF, 0, 0, 0, 0});
    }
    service_ptr_t<service_base> enumerate_children(ui_element_config*) override { return nullptr; }
    service_ptr_t<ui_element_config> import_config(ui_element_config*) override { return nullptr; }
    bool is_user_addable() override { return true; }
    uint32_t get_sort_priority() override { return 0; }
    bool get_description(string_out& out) override {
        out.set_string("Solid colours for tests.");
        return true;
    }
    bool get_element_group(string_out& out) override {
        out.set_string("Playback Visualization");
        return true;
    }
    uint32_t get_flags() override { return flag_user_addable | flag_supports_bump; }
    bool bump() override {
        // Walks a copy of the list, so the loop is not disturbed if request_activation creates or
        // releases instances; the first instance in list order that accepts is bumped.
        for (Instance* instance : std::vector<Instance*>(live())) {
            if (instance->activate()) {
                log("bumped");
                return true;
            }
        }
        return false;
    }
    guid get_menu_command_guid() override { return element_guid; }
    bool get_menu_command_description(string_out& out) override {
        out.set_string("Activates the probe element.");
        return true;
    }
    void get_menu_command_name(string_out& out) override { out.set_string("Probe element"); }
    bool get_popup_specs(ui_size_limits&, string_out&) override { return false; }
};

constexpr guid ui_popup_guid = make_guid("{8D2F6A14-3B7C-4E59-A0D8-61F2B4C9E735}");
constexpr guid log_guid = make_guid("{B41E7C92-5D3A-4F68-9E07-2A8C6D1F5B43}");

constexpr guid dialog_guid = make_guid("{2E6C9B14-7F3A-4D85-B1C0-93A7E5D2F168}");

class UiCommands : public mainmenu_commands {
public:
    // Two commands: index 0 shows the log, and any other index stands for Dialog.
    uint32_t get_command_count() override { return 2; }
    guid get_command(uint32_t i) override { return i == 0 ? log_guid : dialog_guid; }
    void get_name(uint32_t i, string_out& out) override { out.set_string(i == 0 ? "Log" : "Dialog"); }
    bool get_description(uint32_t i, string_out& out) override {
        out.set_string(i == 0 ? "Shows the probe's UI log." : "Opens the probe's modal dialog.");
        return true;
    }
    guid get_parent() override { return ui_popup_guid; }
    uint32_t get_sort_priority() override { return sort_priority_dontcare; }
    bool get_display(uint32_t i, string_out& text, uint32_t& flags) override {
        flags = 0;
        get_name(i, text);
        return true;
    }
    void execute(uint32_t i, service_ptr_t<service_base>) override {
        // Index 1 opens the modal dialog and returns without touching the log.
        if (i == 1) return open_dialog(get_core()->get_main_window());
        std::string text;
        // Joins entries with "; ", giving for example "instantiate ff00000000; font yes". The log
        // is then cleared, so the next showing holds only newer entries.
        for (const std::string& entry : ui_log()) text += (text.empty() ? "" : "; ") + entry;
        ui_log().clear();
        uMessageBox(get_core()->get_main_window(), text.c_str(), "Probe UI", MB_OK);
    }
};

class UiPopup : public mainmenu_group_popup {
public:
    guid get_guid() override { return ui_popup_guid; }
    guid get_parent() override { return mainmenu_groups::help; }
    // Also under Help, at base priority plus 2, one step after the Probe popup.
    uint32_t get_sort_priority() override { return mainmenu_commands::sort_priority_base + 2; }
    void get_display_string(string_out& out) override { out.set_string("Probe UI"); }
};

service_factory_single_t<Element> element_factory;
service_factory_single_t<UiCommands> ui_commands_factory;
service_factory_single_t<UiPopup> ui_popup_factory;

}  // namespace

// Lets code outside this file add to the same log.
void note(const std::string& entry) { log(entry); }

// Writes two lower-case hex digits per byte in order, so {0xFF, 0, 0, 0, 0} gives "ff00000000" and
// no bytes give an empty string.
std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

}  // namespace probe
