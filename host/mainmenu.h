/*
 * Declares the interfaces from which the host builds its main menu. Groups nest under a parent
 * GUID and carry a sort priority, and popup groups add a display name. Command providers list
 * commands by index, with names, descriptions, display state and execution. The v2 provider lets a
 * command expand into a tree of mainmenu_node objects built on request, and routes execution to
 * the node found by its GUID. mainmenu_node_separator is a ready-made leaf for such trees.
 */
#pragma once
// The host's main menu: groups (popups and sections) and command providers.
#include <cstddef>
#include <cstdint>

#include "host/service.h"
#include "host/string_out.h"

namespace orvex {

// Top-level menus of the host (groups whose parent is the null GUID).
namespace mainmenu_groups {
constexpr guid file = make_guid("{7A8E6C21-3B4F-4D5E-8F90-A1B2C3D4E5F0}");
constexpr guid edit = make_guid("{1F3C5E7A-9B2D-4F61-8A03-C5E7F9B1D304}");
constexpr guid library = make_guid("{9E650B8E-C3F3-4495-AF15-6B656060C3B9}");
constexpr guid playback = make_guid("{4B7D9F13-5A6C-4E8B-9D2F-0E1A3C5B7D92}");
constexpr guid help = make_guid("{25DC3DB7-996A-4F48-AF53-712032EFA04F}");
}  // namespace mainmenu_groups

class mainmenu_group : public service_base {
    ORVEX_SERVICE_CLASS(mainmenu_group, "{21656AB9-0255-4F8C-8FB9-1A7748BCE93A}")
public:
    virtual guid get_guid() = 0;
    virtual guid get_parent() = 0;
    virtual uint32_t get_sort_priority() = 0;
};

class mainmenu_group_popup : public mainmenu_group {
    ORVEX_EXTENSION(mainmenu_group_popup, mainmenu_group, "{2E673A2E-A4EE-419C-94C8-9C838660414C}")
public:
    virtual void get_display_string(string_out& out) = 0;
};

// A node of a dynamic menu item.
class mainmenu_node : public service_base {
    ORVEX_SERVICE_CLASS(mainmenu_node, "{C2E4A6B8-1D3F-4527-96B0-8E2A4C6D8F13}")
public:
    // get_type answers one of these; execute_recur walks children only of type_group nodes and
    // runs only type_command nodes.
    enum type_t : uint32_t { type_group = 0, type_command = 1, type_separator = 2 };
    virtual uint32_t get_type() = 0;
    virtual void get_display(string_out& text, uint32_t& flags) = 0;
    virtual size_t get_children_count() = 0;
    virtual service_ptr_t<mainmenu_node> get_child(size_t index) = 0;
    virtual void execute(service_ptr_t<service_base> callback) = 0;
    virtual guid get_guid() = 0;
};

// A leaf with no text, flags, children or action; its null GUID never matters to execute_recur,
// which matches only command nodes.
class mainmenu_node_separator : public mainmenu_node {
public:
    uint32_t get_type() override { return type_separator; }
    void get_display(string_out& text, uint32_t& flags) override {
        text.set_string("", 0);
        flags = 0;
    }
    size_t get_children_count() override { return 0; }
    service_ptr_t<mainmenu_node> get_child(size_t) override { return nullptr; }
    void execute(service_ptr_t<service_base>) override {}
    guid get_guid() override { return null_guid; }
};

class mainmenu_commands : public service_base {
    ORVEX_SERVICE_CLASS(mainmenu_commands, "{35077B8C-6E70-47BA-B9DD-D51500E12F2E}")
public:
    // These are distinct bits, so get_display can combine a check mark with flag_disabled.
    enum : uint32_t { flag_disabled = 1 << 0, flag_checked = 1 << 1, flag_radiochecked = 1 << 2 };
    static constexpr uint32_t sort_priority_base = 0x10000;
    static constexpr uint32_t sort_priority_dontcare = 0x80000000;

    virtual uint32_t get_command_count() = 0;
    virtual guid get_command(uint32_t index) = 0;
    virtual void get_name(uint32_t index, string_out& out) = 0;
    virtual bool get_description(uint32_t index, string_out& out) = 0;
    virtual guid get_parent() = 0;
    virtual uint32_t get_sort_priority() = 0;
    // False hides the item; flags take flag_disabled (greyed) and the check marks.
    virtual bool get_display(uint32_t index, string_out& text, uint32_t& flags) = 0;
    // `callback` is reserved; implementations release it without use.
    virtual void execute(uint32_t index, service_ptr_t<service_base> callback) = 0;
};

class mainmenu_commands_v2 : public mainmenu_commands {
    ORVEX_EXTENSION(mainmenu_commands_v2, mainmenu_commands, "{E682E810-41F3-434D-B0C7-D49690E65F87}")
public:
    virtual bool is_command_dynamic(uint32_t index) = 0;
    virtual service_ptr_t<mainmenu_node> dynamic_instantiate(uint32_t index) = 0;
    // Default behaviour: find the command node with `subid` in the index's node and run it.
    virtual void dynamic_execute(uint32_t index, const guid& subid, service_ptr_t<service_base> callback) {
        // The node tree is requested anew on each call; an invalid pointer means there is nothing
        // to run, and the call returns quietly.
        service_ptr_t<mainmenu_node> node = dynamic_instantiate(index);
        // The search result is dropped, so an unmatched subid runs nothing and reports nothing.
        if (node.is_valid()) execute_recur(node, subid, callback);
    }

private:
    // Searches depth-first in child order. The first command node whose GUID equals subid runs and
    // stops the search, so a duplicate GUID later in the tree is never reached.
    static bool execute_recur(const service_ptr_t<mainmenu_node>& node, const guid& subid,
                              const service_ptr_t<service_base>& callback) {
        switch (node->get_type()) {
            case mainmenu_node::type_command:
                if (node->get_guid() == subid) {
                    node->execute(callback);
                    return true;
                }
                return false;
            case mainmenu_node::type_group:
                // Children are fetched one at a time by index, with the count read once before the
                // loop.
                for (size_t i = 0, n = node->get_children_count(); i < n; ++i)
                    if (execute_recur(node->get_child(i), subid, callback)) return true;
                return false;
            // Separators and any unknown type neither match nor hold children.
            default:
                return false;
        }
    }
};

}  // namespace orvex
