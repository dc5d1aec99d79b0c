#pragma once
// The "Kestrova" popup of the host's Library menu: "All pools", one item per pool and
// "More ...", with separators between. Every call reads the persisted pool list afresh.
#include "host/mainmenu.h"
#include "host/service_factory.h"

namespace kestrova {

constexpr orvex::guid popup_group_guid = orvex::make_guid("{58B20EA7-957E-401B-9CC2-DB370DFE2989}");
constexpr orvex::guid popup_parent_guid = orvex::make_guid("{9E650B8E-C3F3-4495-AF15-6B656060C3B9}");
constexpr orvex::guid all_pools_command_guid = orvex::make_guid("{889B9642-5FF8-4A63-8724-319FAC5E3CB2}");
constexpr orvex::guid more_command_guid = orvex::make_guid("{6976DDDD-1B9E-43F4-9C90-DCA84E8C7FCF}");
constexpr orvex::guid pool_command_guid_base = orvex::make_guid("{3D1FE459-25C7-44E1-8409-77132C934000}");
constexpr orvex::guid preferences_page_guid = orvex::make_guid("{54B6686C-86BF-4224-8148-18B7C8D5C719}");

// The command GUID of menu index `index` when it holds a pool: the base with the index added
// to its last byte, modulo 256. It belongs to the position, not to the pool.
orvex::guid pool_command_guid(uint32_t index);

class KestrovaCommands : public orvex::mainmenu_commands_v2 {
public:
    uint32_t get_command_count() override;
    orvex::guid get_command(uint32_t index) override;
    void get_name(uint32_t index, orvex::string_out& out) override;
    bool get_description(uint32_t index, orvex::string_out& out) override;
    orvex::guid get_parent() override;
    uint32_t get_sort_priority() override;
    bool get_display(uint32_t index, orvex::string_out& text, uint32_t& flags) override;
    void execute(uint32_t index, orvex::service_ptr_t<orvex::service_base> callback) override;
    bool is_command_dynamic(uint32_t index) override;
    orvex::service_ptr_t<orvex::mainmenu_node> dynamic_instantiate(uint32_t index) override;

private:
    enum class Slot { all_pools, first_separator, pool, second_separator, more };
    // What menu index `index` holds with the current pool list.
    static Slot slot_of(uint32_t index);
};

// A popup group of the main menu with a fixed identity and name.
class mainmenu_group_popup_impl : public orvex::mainmenu_group_popup {
public:
    mainmenu_group_popup_impl(const orvex::guid& group, const orvex::guid& parent, uint32_t sort_priority,
                              const char* name)
        : group_(group), parent_(parent), sort_priority_(sort_priority), name_(name) {}
    orvex::guid get_guid() override { return group_; }
    orvex::guid get_parent() override { return parent_; }
    uint32_t get_sort_priority() override { return sort_priority_; }
    void get_display_string(orvex::string_out& out) override { out.set_string(name_); }

private:
    orvex::guid group_;
    orvex::guid parent_;
    uint32_t sort_priority_;
    const char* name_;
};

using mainmenu_group_popup_factory = orvex::service_factory_single_t<mainmenu_group_popup_impl>;

}  // namespace kestrova
