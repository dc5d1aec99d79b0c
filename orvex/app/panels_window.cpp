/*
 * Hosts panel_window services in a top-level window: an offers combo and an Add button across the
 * top, then a caption strip over each panel's own window, with the client width split evenly
 * between panels. make_slot finds a service by extension GUID, feeds it stored bytes through a
 * memory reader and asks it for a child window, passing the Site as host. save and restore use a
 * little-endian u32 count, a 16-byte GUID and a u32 size per panel, and restore turns services
 * that are not registered into placeholders. Messages reach handle through procedure, which turns
 * exceptions into report_error calls.
 */
#include "orvex/app/panels_window.h"

#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "host/core_api.h"
#include "host/streams.h"
#include "orvex/app/dpi.h"
#include "orvex/app/win_text.h"

namespace orvex::app {

namespace {

constexpr wchar_t window_class[] = L"OrvexPanels";
constexpr int offers_id = 1;
constexpr int add_id = 2;
// Identifier of the caption menu's Remove item. Node commands get 1, 2, ... from build_menu, and
// caption_menu checks this value before them.
constexpr UINT remove_command = 0xFFF0;

// Reads a little-endian u32 at `at` and advances `at`; bytes 01 00 00 00 give 1. The check is
// written as a subtraction so it cannot overflow, given that callers keep at <= size.
uint32_t read_u32(const std::vector<uint8_t>& b, size_t& at) {
    if (b.size() - at < 4) throw std::runtime_error("truncated");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    at += 4;
    return v;
}

// Writes the low byte first, the order read_u32 expects; 0x0102 gives 02 01 00 00.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Lets a service write its text into a string8 and answers that text as a std::string.
std::string text_of(const std::function<void(string_out&)>& get) {
    string8 s;
    get(s);
    return s.str();
}

// Builds `menu` from the nodes; each command gets the next identifier from `ids`.
void build_menu(HMENU menu, const std::vector<service_ptr_t<panel_menu_node>>& nodes,
                std::vector<service_ptr_t<panel_menu_node>>& ids) {
    for (const auto& node : nodes) {
        string8 name;
        uint32_t flags = 0;
        node->get_display_data(name, flags);
        const std::wstring text = widen(name.str());
        UINT state = ((flags & panel_menu_node::flag_checked) ? MF_CHECKED : 0) |
                     ((flags & panel_menu_node::flag_disabled) ? MF_GRAYED : 0);
        // A popup recurses with the same ids vector, so identifiers keep counting across submenus
        // in depth-first order.
        switch (node->get_type()) {
            case panel_menu_node::type_separator: AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); break;
            case panel_menu_node::type_popup: {
                HMENU sub = CreatePopupMenu();
                std::vector<service_ptr_t<panel_menu_node>> children;
                for (size_t i = 0; i < node->get_children_count(); ++i) children.push_back(node->get_child(i));
                build_menu(sub, children, ids);
                AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), text.c_str());
                break;
            }
            default:
                // The identifier is the node's 1-based position in ids after the push, which
                // caption_menu maps back with ids[chosen - 1].
                ids.push_back(node);
                AppendMenuW(menu, MF_STRING | state, ids.size(), text.c_str());
                break;
        }
    }
}

}  // namespace

// The host as its panels see it.
class PanelsWindow::Site : public panel_host {
public:
    // The PanelsWindow destructor clears owner. After that, is_visible answers false and
    // size-limit changes are ignored for any panel still holding this site.
    explicit Site(PanelsWindow* owner) : owner(owner) {}
    bool is_visible(HWND panel) override { return owner && IsWindowVisible(panel); }
    void on_size_limit_change(HWND) override {
        if (owner) owner->relayout();
    }
    PanelsWindow* owner;
};

PanelsWindow::PanelsWindow(Events events) : events_(std::move(events)) {
    // The class is registered once per process through a function-local static. If registration
    // fails, this construction and every later one throws.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = window_class;
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered) throw std::runtime_error("cannot register the Panels window class");
    site_ = make_service<Site>(this);
    // Passing this as creation data lets procedure attach the object at WM_NCCREATE, so window_ is
    // already set before CreateWindowExW returns.
    window_ = CreateWindowExW(0, window_class, L"Panels", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, 640, 360, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window_) throw std::runtime_error("cannot create the Panels window");
    // A drop-down list's height includes its list, so 200 is the height when dropped down;
    // relayout later scales it.
    offers_box_ =
        CreateWindowExW(0, L"COMBOBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0, 10, 200,
                        window_, reinterpret_cast<HMENU>(offers_id), GetModuleHandleW(nullptr), nullptr);
    add_button_ = CreateWindowExW(0, L"BUTTON", L"&Add", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10,
                                  10, window_, reinterpret_cast<HMENU>(add_id), GetModuleHandleW(nullptr), nullptr);
    // The font must be set before relayout, which measures text with it and reads the combo's
    // height.
    apply_dpi();
    fill_offers();
    relayout();
}

// The new font is given to both controls before the old one is deleted, so no control is left
// holding a deleted font.
void PanelsWindow::apply_dpi() {
    dpi_ = window_dpi(window_);
    HFONT old = font_;
    font_ = message_font_for(dpi_);
    SendMessageW(offers_box_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(add_button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (old) DeleteObject(old);
}

// The bar fits the combo or one text line plus 8 scaled pixels, whichever is taller, plus 6 for
// margins. With a 23-pixel combo, 15-pixel text and unscaled margins: max(23, 23) + 6 = 29.
int PanelsWindow::bar_height() const {
    RECT combo{};
    GetWindowRect(offers_box_, &combo);
    return std::max<int>(combo.bottom - combo.top, text_extent(font_, L"Ag").cy + scale_to_dpi(8, dpi_)) +
           scale_to_dpi(6, dpi_);
}

// One text line plus 5 scaled pixels.
int PanelsWindow::caption_height() const { return text_extent(font_, L"Ag").cy + scale_to_dpi(5, dpi_); }

// Panels are released while the window still exists, because their windows are its children. The
// Site is then detached from this object.
PanelsWindow::~PanelsWindow() {
    clear();
    static_cast<Site*>(site_.get_ptr())->owner = nullptr;
    if (window_) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
}

// AdjustWindowRectEx grows the wanted client size (the panels' area plus bar and caption) to the
// outer size for the window's styles, with no menu. The window's position stays where it is.
void PanelsWindow::show(std::optional<SIZE> area) {
    if (area) {
        RECT r{0, 0, area->cx, area->cy + bar_height() + caption_height()};
        AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
        SetWindowPos(window_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

std::vector<PanelsWindow::Offer> PanelsWindow::offers() {
    std::vector<Offer> out;
    service_enum_t<panel_window> all;
    service_ptr_t<panel_window> panel;
    while (all.next(panel)) {
        Offer o;
        o.extension = panel->get_extension_guid();
        o.category = text_of([&](string_out& s) { panel->get_category(s); });
        o.name = text_of([&](string_out& s) { panel->get_name(s); });
        out.push_back(std::move(o));
    }
    // The order is category first, then name. stable_sort keeps services with the same category
    // and name in enumeration order.
    std::stable_sort(out.begin(), out.end(), [](const Offer& a, const Offer& b) {
        return a.category != b.category ? a.category < b.category : a.name < b.name;
    });
    return out;
}

// shown_offers_ matches the combo's order, so a combo index is an index into it. The selection
// goes to the first entry.
void PanelsWindow::fill_offers() {
    shown_offers_ = offers();
    SendMessageW(offers_box_, CB_RESETCONTENT, 0, 0);
    for (const Offer& o : shown_offers_)
        SendMessageW(offers_box_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(o.category + ": " + o.name).c_str()));
    SendMessageW(offers_box_, CB_SETCURSEL, 0, 0);
}

// Takes the first enumerated service whose GUID matches. Its configuration is applied before its
// window is created. A panel that returns no window leaves window null.
PanelsWindow::Slot PanelsWindow::make_slot(const guid& extension, const std::vector<uint8_t>* config) {
    Slot slot;
    slot.extension = extension;
    service_enum_t<panel_window> all;
    service_ptr_t<panel_window> candidate;
    while (all.next(candidate)) {
        if (candidate->get_extension_guid() != extension) continue;
        slot.panel = candidate;
        break;
    }
    if (!slot.panel) throw std::runtime_error("no panel " + guid_to_string(extension) + " is registered");
    slot.name = text_of([&](string_out& s) { slot.panel->get_name(s); });
    if (config) {
        stream_reader_memory reader(config->data(), config->size());
        slot.panel->set_config(&reader, config->size(), abort_never());
    }
    slot.window = slot.panel->create_or_transfer_window(window_, site_.get_ptr());
    if (slot.window) ShowWindow(slot.window, SW_SHOWNA);
    return slot;
}

// If make_slot throws, no slot is added and nothing is laid out.
size_t PanelsWindow::add(const guid& extension, const std::vector<uint8_t>* config) {
    slots_.push_back(make_slot(extension, config));
    relayout();
    return slots_.size() - 1;
}

void PanelsWindow::release(Slot& slot) {
    // A placeholder has no panel, so there is nothing to destroy.
    if (!slot.panel) return;
    service_ptr_t<panel_window> panel = std::move(slot.panel);
    slot.window = nullptr;
    panel->destroy_window();
}

// at() throws for a bad index before anything changes. relayout returns before invalidating once
// no slot remains, so the repaint here is what erases the last caption.
void PanelsWindow::remove(size_t index) {
    Slot& slot = slots_.at(index);
    release(slot);
    slots_.erase(slots_.begin() + ptrdiff_t(index));
    relayout();
    InvalidateRect(window_, nullptr, TRUE);
}

// Used by restore and the destructor; it neither lays out nor repaints.
void PanelsWindow::clear() {
    for (Slot& slot : slots_) release(slot);
    slots_.clear();
}

std::vector<uint8_t> PanelsWindow::config(size_t index) {
    Slot& slot = slots_.at(index);
    // A placeholder answers its stored bytes unchanged, so saving keeps that configuration for a
    // later run.
    if (!slot.panel) return slot.stored;
    std::vector<uint8_t> out;
    stream_writer_buffer writer(out);
    slot.panel->get_config(&writer, abort_never());
    return out;
}

// Lists only the top-level nodes the panel hands to the hook; a popup's children stay inside its
// node. A placeholder has no items.
std::vector<PanelsWindow::MenuItem> PanelsWindow::menu_items(size_t index) {
    Slot& slot = slots_.at(index);
    std::vector<MenuItem> out;
    if (!slot.panel) return out;
    struct Collect final : panel_menu_hook {
        void add_node(panel_menu_node* node) override { nodes.emplace_back(node); }
        std::vector<service_ptr_t<panel_menu_node>> nodes;
    } collect;
    slot.panel->get_menu_items(collect);
    for (auto& node : collect.nodes) {
        string8 name;
        uint32_t flags = 0;
        node->get_display_data(name, flags);
        out.push_back(MenuItem{node->get_type(), name.str(), node});
    }
    return out;
}

// A panel whose configuration throws is reported and still written with zero bytes, so the count
// written first stays right. Two panels with 3 and 0 bytes give 4 + (16+4+3) + (16+4+0) = 47
// bytes.
std::vector<uint8_t> PanelsWindow::save() {
    std::vector<uint8_t> out;
    put_u32(out, uint32_t(slots_.size()));
    for (size_t i = 0; i < slots_.size(); ++i) {
        std::vector<uint8_t> bytes;
        try {
            bytes = config(i);
        } catch (const std::exception& e) {
            if (events_.report_error) events_.report_error("panel " + slots_[i].name + ": " + e.what());
        }
        uint8_t raw[16];
        guid_to_bytes(slots_[i].extension, raw);
        out.insert(out.end(), raw, raw + 16);
        put_u32(out, uint32_t(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

void PanelsWindow::restore(const std::optional<std::vector<uint8_t>>& stored, std::string& problem) {
    clear();
    problem.clear();
    // With nothing stored, the window is simply left empty.
    if (!stored) return;
    struct Entry {
        guid extension;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries;
    // The whole buffer is parsed before any panel is made, so a set that cannot be read makes no
    // panels at all.
    try {
        const std::vector<uint8_t>& b = *stored;
        size_t at = 0;
        const uint32_t n = read_u32(b, at);
        for (uint32_t i = 0; i < n; ++i) {
            // Each check compares against the remaining bytes rather than computing at + n, so a
            // large stored size cannot overflow.
            if (b.size() - at < 16) throw std::runtime_error("truncated");
            Entry e;
            e.extension = guid_from_bytes(b.data() + at);
            at += 16;
            const uint32_t size = read_u32(b, at);
            if (size > b.size() - at) throw std::runtime_error("a panel's size runs past the end");
            e.bytes.assign(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at + size));
            at += size;
            entries.push_back(std::move(e));
        }
        // Trailing bytes make the set unreadable, just as a count larger than the entries present
        // does.
        if (at != b.size()) throw std::runtime_error("bytes left after the last panel");
    } catch (const std::exception& e) {
        problem = e.what();
        return;
    }
    for (Entry& e : entries) {
        try {
            slots_.push_back(make_slot(e.extension, &e.bytes));
        } catch (const std::exception& error) {
            // A service that is not registered, or one that throws while being made, becomes a
            // placeholder at the same position. Indexes and save order therefore match the stored
            // set.
            Slot placeholder;
            placeholder.extension = e.extension;
            placeholder.name = "<missing>";
            placeholder.stored = std::move(e.bytes);
            slots_.push_back(std::move(placeholder));
            if (events_.report_error) events_.report_error(std::string("panel not restored: ") + error.what());
        }
    }
    relayout();
}

// Panel i spans width*i/n to width*(i+1)/n, so rounding leaves no gaps; width 100 with n 3 gives
// 0–33, 33–66 and 66–100.
void PanelsWindow::relayout() {
    if (!window_) return;
    RECT client{};
    GetClientRect(window_, &client);
    const int width = client.right;
    const int gap = scale_to_dpi(4, dpi_), top_gap = scale_to_dpi(3, dpi_);
    const int button_width = std::max<int>(scale_to_dpi(72, dpi_), text_extent(font_, L"Add").cx + scale_to_dpi(16, dpi_));
    const int button_height = bar_height() - scale_to_dpi(6, dpi_);
    // The combo takes what the button and three gaps leave, but never less than 10 pixels.
    MoveWindow(offers_box_, gap, top_gap, std::max(width - button_width - 3 * gap, 10), scale_to_dpi(200, dpi_), TRUE);
    MoveWindow(add_button_, std::max(width - button_width - gap, 14), top_gap, button_width, button_height, TRUE);
    const int n = int(slots_.size());
    // With no panels, only the bar's controls move.
    if (n == 0) return;
    const int top = bar_height() + caption_height();
    const int height = std::max(int(client.bottom) - top, 0);
    for (int i = 0; i < n; ++i) {
        const int left = width * i / n, right = width * (i + 1) / n;
        if (HWND w = slots_[size_t(i)].window) MoveWindow(w, left, top, right - left, height, TRUE);
    }
    InvalidateRect(window_, nullptr, TRUE);
}

// The inverse of relayout's split, x*n/width: width 100, n 3 and x 50 give 150/100 = 1. The answer
// is -1 outside the caption band, with no slots, or with zero width.
int PanelsWindow::slot_at_caption(POINT p) const {
    RECT client{};
    GetClientRect(window_, &client);
    const int n = int(slots_.size());
    if (n == 0 || p.y < bar_height() || p.y >= bar_height() + caption_height() || client.right <= 0) return -1;
    const int i = int(p.x) * n / int(client.right);
    return i >= 0 && i < n ? i : -1;
}

// Captions use the same split as relayout, so each strip sits over its panel. The text starts 4
// scaled pixels in and ends in an ellipsis when too long. With no slots the loop does not run, so
// nothing divides by zero.
void PanelsWindow::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    RECT client{};
    GetClientRect(window_, &client);
    const int n = int(slots_.size());
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old_font = SelectObject(dc, font_);
    const int top = bar_height(), bottom = top + caption_height();
    for (int i = 0; i < n; ++i) {
        RECT caption{LONG(client.right * i / n), top, LONG(client.right * (i + 1) / n), bottom};
        FillRect(dc, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT text = caption;
        text.left += scale_to_dpi(4, dpi_);
        DrawTextW(dc, widen(slots_[size_t(i)].name).c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    SelectObject(dc, old_font);
    EndPaint(window_, &ps);
}

// CB_GETCURSEL answers a negative value when nothing is selected, and the first test catches that.
// Errors from add reach procedure, which reports them.
void PanelsWindow::add_chosen_offer() {
    const LRESULT chosen = SendMessageW(offers_box_, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || size_t(chosen) >= shown_offers_.size()) return;
    add(shown_offers_[size_t(chosen)].extension, nullptr);
}

// TPM_RETURNCMD makes TrackPopupMenu return the chosen identifier, or 0 when the menu is
// dismissed, instead of sending WM_COMMAND. The menu is destroyed before the choice is acted on.
void PanelsWindow::caption_menu(size_t index, POINT screen) {
    HMENU menu = CreatePopupMenu();
    std::vector<service_ptr_t<panel_menu_node>> ids;
    std::vector<service_ptr_t<panel_menu_node>> nodes;
    for (MenuItem& item : menu_items(index)) nodes.push_back(item.node);
    build_menu(menu, nodes, ids);
    if (!nodes.empty()) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, remove_command, L"&Remove panel");
    const UINT chosen =
        UINT(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, window_, nullptr));
    DestroyMenu(menu);
    if (chosen == remove_command)
        remove(index);
    else if (chosen > 0 && chosen <= ids.size())
        ids[chosen - 1]->execute();
}

// Messages that arrive before WM_NCCREATE go straight to DefWindowProcW. From WM_NCCREATE on, the
// object pointer is stored, so messages sent during CreateWindowExW reach handle.
LRESULT CALLBACK PanelsWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<PanelsWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<PanelsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    // Cutting the link and clearing window_ is how relayout and the destructor learn the window is
    // gone.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Exceptions are kept from crossing the window procedure: each one is reported and the message
    // answers 0.
    try {
        return self->handle(message, wparam, lparam);
    } catch (const std::exception& e) {
        if (self->events_.report_error) self->events_.report_error(e.what());
        return 0;
    }
}

LRESULT PanelsWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE: relayout(); return 0;
        case WM_DPICHANGED: {
            // Onto a monitor of another dpi: the size the system suggests, and the font for it.
            const RECT& r = *reinterpret_cast<const RECT*>(lparam);
            apply_dpi();
            SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
            relayout();
            return 0;
        }
        case WM_PAINT: paint(); return 0;
        // Closing only hides the window; its panels stay and it can be shown again.
        case WM_CLOSE: ShowWindow(window_, SW_HIDE); return 0;
        case WM_COMMAND:
            // Only the Add button's click is handled; other notifications go to DefWindowProcW.
            if (LOWORD(wparam) == add_id && HIWORD(wparam) == BN_CLICKED) {
                add_chosen_offer();
                return 0;
            }
            break;
        case WM_CONTEXTMENU: {
            POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            POINT client = screen;
            ScreenToClient(window_, &client);
            // A right-click on a caption, or one that a panel left to its host.
            int index = reinterpret_cast<HWND>(wparam) == window_ ? slot_at_caption(client) : -1;
            for (size_t i = 0; i < slots_.size() && index < 0; ++i)
                if (slots_[i].window && slots_[i].window == reinterpret_cast<HWND>(wparam)) index = int(i);
            // Context menus outside the captions and the panels fall to DefWindowProcW.
            if (index < 0) break;
            // A menu opened from the keyboard carries (-1, -1), so it opens at the top-left of the
            // window named in wParam.
            if (screen.x == -1 && screen.y == -1) {
                RECT r{};
                GetWindowRect(reinterpret_cast<HWND>(wparam), &r);
                screen = POINT{r.left, r.top};
            }
            caption_menu(size_t(index), screen);
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace orvex::app
