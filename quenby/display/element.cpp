/*
 * Implements the layout element. instantiate loads the configuration, creates the view window and
 * links the instance at the head of an intrusive list that live_count and bump_instances walk.
 * Reference counting is manual: the first time the count reaches zero, the release is handed to a
 * main-thread task, and the next zero runs final_release, which destroys the window if there is
 * one or else deletes the instance. The host's edit-mode menu and the element's own right-click
 * menu share one builder and command handler, and hover descriptions go to a shared status-bar
 * override.
 */
#include "quenby/display/element.h"

#include <windowsx.h>

#include <cmath>
#include <cstring>

#include "host/core_api.h"
#include "host/string_out.h"
#include "orvex/shared/shared.h"
#include "quenby/display/activation_flash.h"
#include "quenby/display/callback_guard.h"
#include "quenby/display/deferred_release.h"
#include "quenby/display/menu_point.h"
#include "quenby/settings/config_file.h"
#include "quenby/settings/element_config.h"

namespace quenby {

namespace {

// Head of the live list; each instance's prev_link_ points at whichever pointer currently points
// to it, either this head or a predecessor's next_.
SpectrumElementInstance* live_head = nullptr;

// The status-bar override while a described menu item is hovered; shared by the component.
orvex::service_ptr_t<orvex::ui_status_text_override>& status_override() {
    static orvex::service_ptr_t<orvex::ui_status_text_override> held;
    return held;
}

constexpr const char* fullscreen_text = "&Toggle Full-Screen Mode";
constexpr const char* options_text = "&Options";
constexpr const char* fullscreen_description = "Toggles full-screen mode.\t (Double-click)";
constexpr const char* options_description = "Opens the options dialog.\t (Middle-click)";

void append_item(HMENU menu, UINT id, const char* text) {
    // Widens byte by byte, which is correct only for ASCII text such as the menu strings above.
    const std::wstring w(text, text + std::strlen(text));
    AppendMenuW(menu, MF_STRING, id, w.c_str());
}

}  // namespace

// Multiplies by 1.4 and then halves, which is 0.7 overall; flooring the half rounds negative
// heights away from zero and positive ones towards zero.
int32_t scale_font_height(int32_t height) {
    const float r = std::nearbyint(float(height) * 1.4f + 0.5f);
    return int32_t(std::floor(r / 2.0f));
}

orvex::service_ptr_t<orvex::ui_element_instance> SpectrumElementInstance::instantiate(
    HWND parent, orvex::ui_element_config* config, orvex::ui_element_instance_callback* callback) {
    orvex::service_ptr_t<SpectrumElementInstance> instance(new SpectrumElementInstance(callback));
    if (config) instance->set_configuration(config);
    // Settings are loaded before the window is created, and the instance is linked only after
    // creation returns, so a throwing create leaves the live list untouched.
    instance->view_.create(parent);
    instance->link();
    return orvex::service_ptr_t<orvex::ui_element_instance>(instance.get_ptr());
}

SpectrumElementInstance::SpectrumElementInstance(orvex::ui_element_instance_callback* callback) : callback_(callback) {}

SpectrumElementInstance::~SpectrumElementInstance() { unlink(); }

SpectrumElementInstance* SpectrumElementInstance::newest() { return live_head; }

size_t SpectrumElementInstance::live_count() {
    size_t n = 0;
    for (SpectrumElementInstance* i = live_head; i; i = i->next_) ++n;
    return n;
}

void SpectrumElementInstance::link() {
    next_ = live_head;
    // The old head's back-pointer now targets this instance's next_, which keeps unlink
    // constant-time.
    if (next_) next_->prev_link_ = &next_;
    prev_link_ = &live_head;
    live_head = this;
}

void SpectrumElementInstance::unlink() {
    // A null prev_link_ means the instance is already unlinked, so both the WM_DESTROY call and
    // the destructor's call can run.
    if (!prev_link_) return;
    *prev_link_ = next_;
    if (next_) next_->prev_link_ = prev_link_;
    prev_link_ = nullptr;
    next_ = nullptr;
}

int SpectrumElementInstance::add_ref() noexcept { return refs_.fetch_add(1) + 1; }

int SpectrumElementInstance::release() noexcept {
    const int left = refs_.fetch_sub(1) - 1;
    if (left != 0) return left;
    // This path runs only the first time the count reaches zero. The count goes back to 1 for the
    // reference the queued task holds, and that task's later release comes back here with the flag
    // set and reaches final_release. If queueing fails, the extra count is undone and the final
    // release happens now.
    if (release_deferred_.exchange(1) == 0) {
        refs_.fetch_add(1);
        if (release_later(this)) return 0;
        refs_.fetch_sub(1);
    }
    final_release();
    return 0;
}

void SpectrumElementInstance::final_release() {
    if (HWND window = view_.window()) {
        // Destroying the window ends in its final message, which deletes the instance.
        if (!destroying_) DestroyWindow(window);
        return;
    }
    delete this;
}

void SpectrumElementInstance::window_gone() {
    // A balanced add_ref/release pair that re-runs the zero-count path when nothing else holds the
    // instance, so the end of the window can finish the release.
    add_ref();
    release();
}

void SpectrumElementInstance::set_configuration(orvex::ui_element_config* config) {
    orvex::stream_reader_memory reader(config->get_data(), config->get_data_size());
    view_.load_settings(reader);
}

orvex::service_ptr_t<orvex::ui_element_config> SpectrumElementInstance::get_configuration() {
    return get_element_config(view_.settings());
}

orvex::guid SpectrumElementInstance::get_guid() { return spectrum_element_guid; }

void SpectrumElementInstance::set_default_focus() {
    if (HWND window = view_.window()) SetFocus(window);
}

bool SpectrumElementInstance::get_focus_priority_subclass(double& out, const orvex::guid& subclass) {
    if (subclass != spectrum_subclass_guid) return false;
    out = 0.0;
    return true;
}

bool SpectrumElementInstance::set_default_focus_subclass(const orvex::guid& subclass) {
    if (subclass != spectrum_subclass_guid) return false;
    set_default_focus();
    return true;
}

void SpectrumElementInstance::notify(const orvex::guid& what, size_t param1, size_t param2, size_t) {
    if (what == orvex::ui_element_notify::visibility_changed && param2 == 0)
        ActivationFlash::instance().end_for(view_.window());
    if (what == orvex::ui_element_notify::font_changed) view_.refresh_default_font();
    if (what == orvex::ui_element_notify::visibility_changed && param1 == 0) view_.free_bitmaps();
}

void SpectrumElementInstance::edit_mode_context_menu_build(const tagPOINT&, bool, HMENU menu, uint32_t first_id) {
    // The default item is set only in a menu that started empty, such as the element's own, so a
    // host menu's default is left alone; the bold item matches double-click.
    const bool was_empty = GetMenuItemCount(menu) == 0;
    append_item(menu, first_id + command_fullscreen, fullscreen_text);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    append_item(menu, first_id + command_options, options_text);
    if (was_empty) SetMenuDefaultItem(menu, first_id + command_fullscreen, FALSE);
}

void SpectrumElementInstance::edit_mode_context_menu_command(const tagPOINT&, bool, uint32_t id, uint32_t first_id) {
    if (id == first_id + command_fullscreen)
        view_.toggle_fullscreen();
    else if (id == first_id + command_options)
        view_.open_options();
}

bool SpectrumElementInstance::edit_mode_context_menu_get_description(uint32_t id, uint32_t first_id,
                                                                     orvex::string_out& out) {
    if (id == first_id + command_fullscreen) {
        out.set_string(fullscreen_description);
        return true;
    }
    if (id == first_id + command_options) {
        out.set_string(options_description);
        return true;
    }
    return false;
}

FontBlock SpectrumElementInstance::default_font() {
    t_font_description font = t_font_description::g_from_font(callback_->query_font(orvex::ui_font::default_font));
    font.m_height = scale_font_height(font.m_height);
    FontBlock out;
    std::memcpy(out.data(), &font, font_size);
    return out;
}

bool SpectrumElementInstance::before_message(UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_DESTROY) {
        // destroying_ tells final_release not to destroy the window again, and unlinking now keeps
        // bump_instances from picking a window that is going away.
        destroying_ = true;
        unlink();
        ActivationFlash::instance().end_for(view_.window());
    }
    return false;
}

bool SpectrumElementInstance::after_message(UINT message, WPARAM wp, LPARAM lp, LRESULT&) {
    switch (message) {
        case WM_CONTEXTMENU:
            // In layout editing the host shows its own menu with these items in it.
            if (callback_->is_edit_mode_enabled()) return false;
            show_own_menu(lp);
            return true;
        case WM_MENUSELECT: show_description(wp, lp); return true;
        default: return false;
    }
}

void SpectrumElementInstance::show_own_menu(LPARAM lp) {
    HWND window = view_.window();
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // A keyboard-invoked WM_CONTEXTMENU carries -1,-1, so in that case the menu is centred on the
    // window.
    const bool from_keyboard = pt.x < 0 || pt.y < 0;
    if (from_keyboard) {
        RECT r{};
        GetWindowRect(window, &r);
        pt = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // Identifiers start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is
    // chosen.
    edit_mode_context_menu_build(pt, from_keyboard, menu, 1);
    pt = onto_monitor(pt);
    const int chosen =
        int(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, pt.x, pt.y, 0, window, nullptr));
    DestroyMenu(menu);
    if (chosen > 0) edit_mode_context_menu_command(pt, from_keyboard, uint32_t(chosen), 1);
}

void SpectrumElementInstance::show_description(WPARAM wp, LPARAM lp) {
    const UINT item = LOWORD(wp);
    const UINT flags = HIWORD(wp);
    // Flags of 0xFFFF with a null menu handle is how WM_MENUSELECT reports that the menu has
    // closed.
    const bool menu_open = !(flags == 0xFFFF && lp == 0);
    orvex::string8 text;
    auto& held = status_override();
    // Lookups use first id 1, the numbering show_own_menu uses. The override is created once on
    // demand and kept while described items are hovered; every other case drops it.
    if (menu_open && !(flags & MF_POPUP) && edit_mode_context_menu_get_description(item, 1, text)) {
        if (!held)
            guarded("status text",
                    [&] { orvex::standard_api_create_t<orvex::ui_control>()->override_status_text_create(held); });
        if (held) {
            held->override_text(text.c_str());
            return;
        }
    }
    held.release();
}

bool bump_instances() {
    // Walks newest first and stops at the first instance whose host accepts activation; instances
    // without a callback are skipped.
    for (SpectrumElementInstance* i = SpectrumElementInstance::newest(); i; i = i->next_live()) {
        if (!i->callback() || !i->callback()->request_activation(i)) continue;
        ActivationFlash::instance().show(i->get_wnd());
        i->set_default_focus();
        return true;
    }
    return false;
}

}  // namespace quenby
