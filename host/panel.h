#pragma once
// Panels of the second layout host: a window host beside the main layout that creates panels
// from the panel_window services (a new object per request), lists them by category and
// name, stores each panel's configuration through stream readers and writers, shows the
// panel's menu items, and may offer a font service.
#include <cstddef>
#include <cstdint>

#include "host/guid.h"
#include "host/service.h"
#include "host/streams.h"
#include "host/string_out.h"
#include "host/ui_element.h"
#include "host/win_types.h"

namespace orvex {

enum panel_type : uint32_t { panel_type_toolbar = 1, panel_type_panel = 2, panel_type_playlist = 4 };

// One node of a panel's menu.
class panel_menu_node : public service_base {
    ORVEX_SERVICE_CLASS(panel_menu_node, "{5E8C0B2D-7A14-4F63-9D21-B6E3F85C0A97}")
public:
    enum type_t : uint32_t { type_popup = 0, type_command = 1, type_separator = 2 };
    enum : uint32_t { flag_checked = 1, flag_disabled = 2, flag_radio = 4 };
    virtual uint32_t get_type() = 0;
    virtual void get_display_data(string_out& name, uint32_t& flags) = 0;
    virtual size_t get_children_count() = 0;
    virtual service_ptr_t<panel_menu_node> get_child(size_t index) = 0;
    virtual bool get_description(string_out& out) = 0;
    virtual void execute() = 0;
};

// Collects a panel's menu nodes; implemented by the host.
class panel_menu_hook {
public:
    virtual void add_node(panel_menu_node* node) = 0;

protected:
    ~panel_menu_hook() = default;
};

// The second layout host as its panels see it.
class panel_host : public service_base {
    ORVEX_SERVICE_CLASS(panel_host, "{B1D7E3A9-4C62-4085-8F1A-2E9C6B5D7034}")
public:
    virtual bool is_visible(HWND panel) = 0;
    virtual void on_size_limit_change(HWND panel) = 0;
};

class panel_window : public service_base {
    ORVEX_SERVICE_CLASS(panel_window, "{F84C1030-4407-496C-B09A-14E5EC5CA1C3}")
public:
    virtual guid get_extension_guid() = 0;
    virtual void get_name(string_out& out) = 0;
    // `size` is the stored configuration's byte count.
    virtual void set_config(stream_reader* reader, size_t size, abort_callback& abort) = 0;
    virtual void get_config(stream_writer* writer, abort_callback& abort) = 0;
    virtual void import_config(stream_reader* reader, size_t size, abort_callback& abort) = 0;
    virtual void export_config(stream_writer* writer, abort_callback& abort) = 0;
    virtual bool have_config_popup() = 0;
    virtual bool show_config_popup(HWND parent) = 0;
    virtual void get_menu_items(panel_menu_hook& hook) = 0;
    virtual bool get_description(string_out& out) = 0;
    virtual void get_category(string_out& out) = 0;
    virtual bool get_short_name(string_out& out) = 0;
    virtual bool get_prefer_multiple_instances() = 0;
    virtual uint32_t get_type() = 0;  // panel_type bits
    virtual bool get_is_single_instance() = 0;
    virtual bool is_available(panel_host* host) = 0;
    // The panel's window exists, as a child of `parent`, when this returns.
    virtual HWND create_or_transfer_window(HWND parent, panel_host* host) = 0;
    virtual void destroy_window() = 0;
    virtual HWND get_wnd() = 0;
    virtual ui_size_limits get_size_limits() = 0;
};

// Told when the host's panel fonts change. Bit 0: the panels' font.
class panel_font_listener {
public:
    virtual void on_font_changed(uint32_t changed) = 0;

protected:
    ~panel_font_listener() = default;
};

// Optional font service of the second layout host.
class panel_font_manager : public service_base {
    ORVEX_SERVICE_CLASS(panel_font_manager, "{05B277E9-83C3-4F75-B92F-66C1049D0B68}")
public:
    enum : uint32_t { font_panels = 0, font_labels = 1 };
    enum : uint32_t { changed_panels = 1 << 0, changed_labels = 1 << 1 };
    // Fills `out` (92 bytes, wide face name) with the font `which`.
    virtual void get_font(uint32_t which, tagLOGFONTW& out) = 0;
    virtual void register_listener(panel_font_listener* listener) = 0;
    virtual void deregister_listener(panel_font_listener* listener) = 0;
};

}  // namespace orvex
