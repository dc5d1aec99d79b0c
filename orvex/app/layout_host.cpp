/*
 * Hosts UI elements side by side in one child window and keeps their widths, instances and
 * placeholders in slots_, one slot per place in left-to-right order. restore, add and the layout
 * menu build slots through make_slot; remove and clear hand them to release; relayout then shares
 * the client width among them and positions every window in one deferred batch. The window
 * procedure routes WM_SIZE, the editing-mode context menu and splitter dragging back into those
 * methods, and save reads each slot's current window width and configuration back into
 * core::LayoutData bytes.
 */
#include "orvex/app/layout_host.h"

#include <algorithm>
#include <stdexcept>
#include <cstdio>

#include "orvex/app/dpi.h"
#include "orvex/app/playlist_view.h"
#include "orvex/app/win_text.h"
#include "orvex/app/window_binding.h"

namespace orvex::app {

namespace {

constexpr wchar_t class_name[] = L"OrvexLayout";
constexpr char visualisation_group[] = "Playback Visualization";
constexpr int minimum_width = 10;

enum : UINT { id_remove = 1, id_editing = 2, id_add_first = 100 };

std::string element_group(ui_element& element) {
    string8 group;
    return element.get_element_group(group) ? group.str() : std::string();
}

// The window's non-client additions (edges, borders) in pixels.
SIZE frame_of(HWND window) {
    RECT w, c;
    GetWindowRect(window, &w);
    GetClientRect(window, &c);
    return SIZE{(w.right - w.left) - c.right, (w.bottom - w.top) - c.bottom};
}

}  // namespace

LayoutHost::LayoutHost(HWND parent, Events events) : events_(std::move(events)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowBinding<LayoutHost>::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_SIZEWE);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = class_name;
    // A second host registers the same class again; that call fails and the class registered first
    // is used.
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, class_name, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                              parent, nullptr, wc.hInstance, this);
    // The font is made for this window's dpi and owned by the host; query_font hands it to every
    // element, and the destructor deletes it.
    font_ = message_font_for(window_dpi(window_));
}

LayoutHost::~LayoutHost() {
    clear();
    DestroyWindow(window_);
    DeleteObject(font_);
}

void LayoutHost::move(const RECT& area) {
    MoveWindow(window_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

LayoutHost::Slot LayoutHost::make_slot(const guid& element, const std::vector<uint8_t>* config, int width) {
    Slot slot;
    slot.element = element;
    slot.width = width;
    slot.shown = shown_;
    service_ptr_t<ui_element> service = find_element(element);
    // An element that is not registered becomes a STATIC placeholder that keeps the given bytes,
    // so save can write them back unchanged.
    if (!service) {
        slot.name = "<missing>";
        if (config) slot.stored = *config;
        std::wstring text = L"Missing element " + widen(guid_to_string(element));
        slot.placeholder = CreateWindowExW(0, L"STATIC", text.c_str(),
                                           WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0, 0, 0, window_,
                                           nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(slot.placeholder, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return slot;
    }
    slot.name = element_name(*service);
    service_ptr_t<ui_element_config> cfg =
        config ? make_element_config(element, *config) : service->get_default_configuration();
    if (!cfg) cfg = make_element_config(element, {});
    slot.callback = make_service<ElementCallback>(this);
    // If instantiate throws or answers nothing, the callback is detached before the error leaves,
    // so the failed element is cut off from this host.
    try {
        slot.instance = service->instantiate(window_, cfg.get_ptr(), slot.callback.get_ptr());
    } catch (...) {
        slot.callback->detach();
        throw;
    }
    if (!slot.instance) {
        slot.callback->detach();
        throw std::runtime_error("element " + slot.name + " gave no instance");
    }
    ShowWindow(slot.instance->get_wnd(), SW_SHOWNA);
    return slot;
}

void LayoutHost::release(Slot& slot) {
    if (slot.instance) {
        // Hidden first: a component may keep its window until a later main-thread task.
        if (HWND w = slot.instance->get_wnd(); IsWindow(w)) ShowWindow(w, SW_HIDE);
        slot.callback->detach();
        slot.instance.release();
        slot.callback.release();
    }
    if (slot.placeholder) DestroyWindow(slot.placeholder);
    slot.placeholder = nullptr;
}

void LayoutHost::clear() {
    // Moving slots_ out first leaves the layout empty while component code runs during release.
    std::vector<Slot> slots = std::move(slots_);
    slots_.clear();
    for (Slot& slot : slots) release(slot);
}

void LayoutHost::default_layout() {
    RECT client;
    GetClientRect(window_, &client);
    // The width is at least 400 even before the window is sized; with 1000 pixels the playlist
    // view gets 600 and the visualisation 400, and relayout rescales both later.
    const int total = std::max<int>(client.right, 400);
    std::vector<guid> elements;
    if (find_element(playlist_view_guid)) elements.push_back(playlist_view_guid);
    // The first element whose group is the visualisation group is taken.
    for (auto& e : all_elements()) {
        if (element_group(*e) != visualisation_group) continue;
        elements.push_back(e->get_guid());
        break;
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        int width = elements.size() == 1 ? total : (i == 0 ? total * 3 / 5 : total * 2 / 5);
        try {
            slots_.push_back(make_slot(elements[i], nullptr, width));
        } catch (const std::exception& e) {
            events_.report_error(e.what());
        }
    }
}

void LayoutHost::restore(const std::optional<std::vector<uint8_t>>& stored, std::string& problem) {
    clear();
    core::LayoutData data;
    if (!stored) {
        default_layout();
    } else if (!core::LayoutData::decode(*stored, data, problem)) {
        default_layout();
    } else {
        for (const core::LayoutEntry& e : data.entries) {
            try {
                slots_.push_back(make_slot(e.element, &e.config, e.width));
            } catch (const std::exception& error) {
                // The element refused its stored configuration: keep it as a placeholder would.
                events_.report_error(guid_to_string(e.element) + ": " + error.what());
            }
        }
    }
    relayout();
}

std::vector<uint8_t> LayoutHost::save() {
    core::LayoutData data;
    for (Slot& slot : slots_) {
        core::LayoutEntry e;
        e.element = slot.element;
        RECT r;
        GetWindowRect(slot_window(slot), &r);
        // Widths are clamped into the range LayoutData accepts; a placeholder's stored bytes are
        // written back as they came.
        e.width = std::clamp<int>(r.right - r.left, 0, int(core::LayoutData::max_width));
        if (slot.instance) {
            service_ptr_t<ui_element_config> cfg = slot.instance->get_configuration();
            e.config = config_bytes(cfg.get_ptr());
        } else {
            e.config = slot.stored;
        }
        data.entries.push_back(std::move(e));
    }
    return data.encode();
}

HWND LayoutHost::slot_window(const Slot& slot) const {
    return slot.instance ? slot.instance->get_wnd() : slot.placeholder;
}

LayoutHost::Place LayoutHost::place(size_t index) const {
    const Slot& slot = slots_.at(index);
    Place p{slot.element, slot.name, {}, slot_window(slot), slot.instance};
    GetWindowRect(p.window, &p.rect);
    // Two points, the rectangle's corners, are mapped from screen to layout client coordinates.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&p.rect), 2);
    return p;
}

size_t LayoutHost::add(const guid& element, const std::vector<uint8_t>* config) {
    if (!find_element(element)) throw std::runtime_error("no element " + guid_to_string(element));
    RECT client;
    GetClientRect(window_, &client);
    // The new place gets an even share of the current width, at least minimum_width; relayout then
    // shrinks the others in proportion.
    const int width = std::max<int>(minimum_width, client.right / int(slots_.size() + 1));
    slots_.push_back(make_slot(element, config, width));
    relayout();
    return slots_.size() - 1;
}

void LayoutHost::remove(size_t index) {
    Slot slot = std::move(slots_.at(index));
    // The slot leaves slots_ before release, so code the component runs meanwhile no longer finds
    // it in the layout.
    slots_.erase(slots_.begin() + std::ptrdiff_t(index));
    release(slot);
    relayout();
}

SIZE LayoutHost::size_for_client(size_t index, int width, int height) {
    Slot& slot = slots_.at(index);
    const SIZE frame = frame_of(slot_window(slot));
    // The slot's width becomes the wanted client width plus its window border, and the answer is
    // the sum of every width and bar.
    slot.width = width + frame.cx;
    int total = 0;
    for (const Slot& s : slots_) total += s.width;
    total += splitter() * int(slots_.size() - 1);
    return SIZE{total, height + frame.cy};
}

void LayoutHost::relayout() {
    RECT client;
    GetClientRect(window_, &client);
    if (slots_.empty()) return;
    const int gaps = splitter() * int(slots_.size() - 1);
    const int available = std::max(0, int(client.right) - gaps);
    long long sum = 0;
    // Example: client 1004 and two slots at 96 dpi give gaps 4 and available 1000; widths 300 and
    // 200 sum to 500, so the first becomes 300 × 1000 / 500 = 600 and the last takes the 400 left.
    for (const Slot& s : slots_) sum += std::max(0, s.width);
    if (sum != available) {
        // Keep the proportions; the last place takes the rounding.
        int left = available;
        for (size_t i = 0; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            int w = i + 1 == slots_.size()
                        ? left
                        : (sum > 0 ? int(std::max(0, s.width) * (long long)available / sum) : available / int(slots_.size()));
            s.width = std::max(0, std::min(w, left));
            left -= s.width;
        }
    }
    HDWP batch = BeginDeferWindowPos(int(slots_.size()));
    int x = 0;
    for (const Slot& s : slots_) {
        batch = DeferWindowPos(batch, slot_window(s), nullptr, x, 0, s.width, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        // Each bar occupies the splitter width between places; the layout window shows there, with
        // its west-east sizing cursor.
        x += s.width + splitter();
    }
    EndDeferWindowPos(batch);
}

int LayoutHost::slot_at_window(HWND window) const {
    // The window and its ancestors up to the layout window are matched against slot windows, so a
    // click in a child control finds its place; -1 when none matches.
    for (; window && window != window_; window = GetParent(window))
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slot_window(slots_[i]) == window) return int(i);
    return -1;
}

int LayoutHost::splitter() const { return scale_to_dpi(splitter_width, window_dpi(window_)); }

int LayoutHost::splitter_at(int x) const {
    int right = 0;
    // With widths 600 and 400 and a 4-pixel bar, bar 0 covers x from 600 up to 603; the last place
    // has no bar after it.
    for (size_t i = 0; i + 1 < slots_.size(); ++i) {
        right += slots_[i].width;
        if (x >= right && x < right + splitter()) return int(i);
        right += splitter();
    }
    return -1;
}

void LayoutHost::set_editing(bool on) {
    if (editing_ == on) return;
    editing_ = on;
    if (events_.editing_changed) events_.editing_changed();
}

HFONT LayoutHost::query_font(const guid&) { return font_; }

void LayoutHost::fonts_changed() {
    HFONT old = font_;
    font_ = message_font_for(window_dpi(window_));
    for (Slot& s : slots_) {
        if (s.instance) s.instance->notify(ui_element_notify::font_changed, 0, 0, 0);
        if (s.placeholder) SendMessageW(s.placeholder, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    // The old font is deleted only after the new one is current and every instance and placeholder
    // has been told.
    DeleteObject(old);
}

void LayoutHost::set_shown(bool shown) {
    shown_ = shown;
    // A copy of the instances: a notification may run code that changes the layout.
    std::vector<service_ptr_t<ui_element_instance>> told;
    for (Slot& s : slots_) {
        if (!s.instance || s.shown == shown) continue;
        s.shown = shown;
        told.push_back(s.instance);
    }
    for (auto& instance : told)
        instance->notify(ui_element_notify::visibility_changed, shown ? 1 : 0, shown ? 1 : 0, 0);
}

service_ptr_t<ui_element_config> LayoutHost::config_of(const guid& element) {
    for (Slot& s : slots_)
        if (s.instance && s.element == element) return s.instance->get_configuration();
    return nullptr;
}

bool LayoutHost::request_activation(ui_element_instance* instance) {
    for (Slot& s : slots_) {
        if (s.instance.get_ptr() != instance) continue;
        HWND main = GetAncestor(window_, GA_ROOT);
        // A minimised main window is restored; the answer says whether it is visible afterwards.
        if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
        return IsWindowVisible(main);
    }
    return false;
}

void LayoutHost::context_menu(HWND target, POINT screen) {
    const int index = slot_at_window(target);
    // WM_CONTEXTMENU from the keyboard carries (-1, -1); the menu then opens at the centre of the
    // place, or of the layout when no place matched.
    const bool from_keyboard = screen.x == -1 && screen.y == -1;
    if (from_keyboard) {
        RECT r;
        GetWindowRect(index >= 0 ? slot_window(slots_[size_t(index)]) : window_, &r);
        screen = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    HMENU menu = CreatePopupMenu();
    std::vector<service_ptr_t<ui_element>> addable;
    HMENU add = CreatePopupMenu();
    for (auto& e : all_elements()) {
        if (!e->is_user_addable()) continue;
        // Add items take identifiers from id_add_first in the order of addable, so a chosen
        // identifier indexes addable directly.
        AppendMenuW(add, MF_STRING, id_add_first + UINT(addable.size()), widen(element_name(*e)).c_str());
        addable.push_back(e);
    }
    AppendMenuW(menu, MF_POPUP | MF_STRING | (addable.empty() ? MF_GRAYED : 0), reinterpret_cast<UINT_PTR>(add),
                L"&Add element");
    AppendMenuW(menu, MF_STRING | (index < 0 ? MF_GRAYED : 0), id_remove, L"&Remove element");
    // The item is shown checked because the menu only opens in editing mode; choosing it turns
    // editing off.
    AppendMenuW(menu, MF_STRING | MF_CHECKED, id_editing, L"&Layout editing mode");
    service_ptr_t<ui_element_instance> instance = index >= 0 ? slots_[size_t(index)].instance : nullptr;
    if (instance && instance->edit_mode_context_menu_test(screen, from_keyboard)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        instance->edit_mode_context_menu_build(screen, from_keyboard, menu, element_first_id);
    }
    // Held while the menu is up so that WM_MENUSELECT can ask the element for its items' help
    // text.
    menu_instance_ = instance;
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, window_, nullptr));
    menu_instance_.release();
    DestroyMenu(menu);
    // The status bar gets its own text back once the menu closes, whatever was chosen.
    if (events_.menu_help) events_.menu_help(std::nullopt);
    if (chosen == 0) return;
    if (chosen >= element_first_id) {
        if (instance) instance->edit_mode_context_menu_command(screen, from_keyboard, chosen, element_first_id);
    } else if (chosen == id_remove) {
        // The instance may have gone while the menu was up.
        int now = instance ? -1 : index;
        for (size_t i = 0; i < slots_.size() && instance; ++i)
            if (slots_[i].instance == instance) now = int(i);
        if (now >= 0 && size_t(now) < slots_.size()) remove(size_t(now));
    } else if (chosen == id_editing) {
        set_editing(false);
    } else if (chosen >= id_add_first && chosen - id_add_first < addable.size()) {
        slots_.push_back(make_slot(addable[chosen - id_add_first]->get_guid(), nullptr, 0));
        relayout();
    }
}

LRESULT LayoutHost::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE:
            relayout();
            return 0;
        case WM_CONTEXTMENU:
            // Outside editing mode right-clicks on the layout window itself do nothing; wparam is
            // the window that was clicked.
            if (editing_) context_menu(reinterpret_cast<HWND>(wparam), POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
            return 0;
        case WM_MENUSELECT: {
            if (!events_.menu_help) return 0;
            const UINT id = LOWORD(wparam);
            string8 text;
            // Help is asked only for plain items in the element's range; submenus and the host's
            // own items clear the status bar.
            if (menu_instance_ && !(HIWORD(wparam) & MF_POPUP) && id >= element_first_id &&
                menu_instance_->edit_mode_context_menu_get_description(id, element_first_id, text))
                events_.menu_help(text.str());
            else
                events_.menu_help(std::nullopt);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            // A press outside every bar gives -1, so no capture is taken and moves are ignored.
            dragging_ = splitter_at(GET_X_LPARAM(lparam));
            drag_x_ = GET_X_LPARAM(lparam);
            if (dragging_ >= 0) SetCapture(window_);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (dragging_ >= 0 && size_t(dragging_ + 1) < slots_.size()) {
                const int dx = GET_X_LPARAM(lparam) - drag_x_;
                Slot& a = slots_[size_t(dragging_)];
                Slot& b = slots_[size_t(dragging_) + 1];
                // The move is clamped so that neither neighbour goes below zero width; drag_x_
                // advances only by what was applied, so dragging past a limit does not build up.
                const int moved = std::clamp(dx, -a.width, b.width);
                a.width += moved;
                b.width -= moved;
                drag_x_ += moved;
                relayout();
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            // On WM_CAPTURECHANGED the capture is already gone, so only a button release gives it
            // back; either message ends the drag.
            if (dragging_ >= 0 && message == WM_LBUTTONUP) ReleaseCapture();
            dragging_ = -1;
            return 0;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

}  // namespace orvex::app
