#pragma once
// UI elements of the host's own layout.
//
// The host lists the `ui_element` services, places instances in its layout (instantiate with
// a parent window, the stored configuration and its element callback), asks each instance for
// its configuration when it saves the layout, and releases the instance when it leaves the
// layout. An instance may defer its last release to a main-thread task: the host tolerates
// that and must not rely on the window being gone when its release call returns.
#include <cstddef>
#include <cstdint>

#include "host/guid.h"
#include "host/service.h"
#include "host/string_out.h"
#include "host/win_types.h"

namespace orvex {

// Notifications sent through ui_element_instance::notify.
namespace ui_element_notify {
// param1: 0 hidden, 1 shown again. param2 0: the element lost the user's attention.
constexpr guid visibility_changed = make_guid("{313C22B9-287A-4804-8E6C-FFEF0410CDEA}");
constexpr guid font_changed = make_guid("{7A6964A8-C797-4737-9055-7D84E73D636E}");
}  // namespace ui_element_notify

// Fonts the element callback answers by GUID.
namespace ui_font {
constexpr guid default_font = make_guid("{9EF02CEF-E58A-4F99-9FE3-85390BEDC5E0}");
}  // namespace ui_font

// Size limits in pixels, in this order. "No limit" is 0 .. 2147483647.
struct ui_size_limits {
    int32_t min_width = 0;
    int32_t max_width = 2147483647;
    int32_t min_height = 0;
    int32_t max_height = 2147483647;
};

// The stored configuration of one placed element: the element's GUID and its bytes. Objects
// of this kind travel both ways; the host keeps them when it saves its layout.
class ui_element_config : public service_base {
    ORVEX_SERVICE_CLASS(ui_element_config, "{D34BBA46-1BAD-4547-BAB4-17E244D5EB94}")
public:
    virtual guid get_guid() const = 0;
    virtual const void* get_data() const = 0;
    virtual size_t get_data_size() const = 0;
};

class ui_element_instance : public service_base {
    ORVEX_SERVICE_CLASS(ui_element_instance, "{B55D4525-DDC8-40D7-B919-6D7C4838F2DB}")
public:
    virtual HWND get_wnd() = 0;
    virtual void set_configuration(ui_element_config* config) = 0;
    virtual service_ptr_t<ui_element_config> get_configuration() = 0;
    virtual guid get_guid() = 0;
    virtual guid get_subclass() = 0;
    virtual double get_focus_priority() = 0;
    virtual void set_default_focus() = 0;
    virtual bool get_focus_priority_subclass(double& out, const guid& subclass) = 0;
    virtual bool set_default_focus_subclass(const guid& subclass) = 0;
    virtual ui_size_limits get_size_limits() = 0;
    // `what` is one of ui_element_notify (others are ignored by elements that do not know them).
    virtual void notify(const guid& what, size_t param1, size_t param2, size_t param2_size) = 0;
    // Context menu: asked on a right-click or the menu key in layout editing mode, and by the
    // instance itself otherwise. Identifiers are built from `first_id`.
    virtual bool edit_mode_context_menu_test(const tagPOINT& point, bool from_keyboard) = 0;
    virtual void edit_mode_context_menu_build(const tagPOINT& point, bool from_keyboard, HMENU menu,
                                              uint32_t first_id) = 0;
    virtual void edit_mode_context_menu_command(const tagPOINT& point, bool from_keyboard, uint32_t id,
                                                uint32_t first_id) = 0;
    virtual bool edit_mode_context_menu_get_focus_point(tagPOINT& out) = 0;
    virtual bool edit_mode_context_menu_get_description(uint32_t id, uint32_t first_id, string_out& out) = 0;
};

// Implemented by the host, one per placed instance.
class ui_element_instance_callback : public service_base {
    ORVEX_SERVICE_CLASS(ui_element_instance_callback, "{6F3A1C8E-2B47-4D95-A0E6-93C5B7D1F248}")
public:
    // Asks the host to bring the instance to the user (showing its tab, restoring the
    // window); false when the host cannot, e.g. the instance is not placed where it can show.
    virtual bool request_activation(ui_element_instance* instance) = 0;
    virtual bool is_edit_mode_enabled() = 0;
    // The host's font for `what` (ui_font); owned by the host, valid until fonts change.
    virtual HFONT query_font(const guid& what) = 0;
};

class ui_element : public service_base {
    ORVEX_SERVICE_CLASS(ui_element, "{0B52C703-1586-42F7-A84C-7054CDC82255}")
public:
    virtual guid get_guid() = 0;
    virtual guid get_subclass() = 0;
    virtual void get_name(string_out& out) = 0;
    // The instance's window exists, as a child of `parent`, when this returns.
    virtual service_ptr_t<ui_element_instance> instantiate(HWND parent, ui_element_config* config,
                                                           ui_element_instance_callback* callback) = 0;
    virtual service_ptr_t<ui_element_config> get_default_configuration() = 0;
    virtual service_ptr_t<service_base> enumerate_children(ui_element_config* config) = 0;
    virtual service_ptr_t<ui_element_config> import_config(ui_element_config* config) = 0;
    virtual bool is_user_addable() = 0;
    virtual uint32_t get_sort_priority() = 0;
    virtual bool get_description(string_out& out) = 0;
    virtual bool get_element_group(string_out& out) = 0;
};

class ui_element_v2 : public ui_element {
    ORVEX_EXTENSION(ui_element_v2, ui_element, "{2E1FE21E-8E0F-43BE-9FDB-D5DDF4C9BABA}")
public:
    enum : uint32_t { flag_user_addable = 1 << 0, flag_use_popup = 1 << 1, flag_supports_bump = 1 << 2 };
    virtual uint32_t get_flags() = 0;
    // Brings one existing instance to the user's attention; false when there is none.
    virtual bool bump() = 0;
    virtual guid get_menu_command_guid() = 0;
    virtual bool get_menu_command_description(string_out& out) = 0;
    virtual void get_menu_command_name(string_out& out) = 0;
    virtual bool get_popup_specs(ui_size_limits& size, string_out& title) = 0;
};

// The host's UI-element utility service.
class ui_element_common_methods : public service_base {
    ORVEX_SERVICE_CLASS(ui_element_common_methods, "{EDEE8CD9-3072-410E-B266-375D9F6FB036}")
public:
    // The registered element with that GUID, or false.
    virtual bool find_by_guid(const guid& element, service_ptr_t<ui_element>& out) = 0;
};

class ui_element_common_methods_v2 : public ui_element_common_methods {
    ORVEX_EXTENSION(ui_element_common_methods_v2, ui_element_common_methods,
                    "{2DC90E34-38FC-4AD1-9280-FF1FAC1452D0}")
public:
    // Shows a new instance of `element` full screen, or closes the full-screen view if one is
    // open. `parent` is the host's main window.
    virtual void toggle_fullscreen(ui_element* element, HWND parent) = 0;
};

}  // namespace orvex
