/*
 * Builds the Kestrova menu from the current pool list. Item 0 runs all pools, item 1 is a
 * separator, items 2 to n+1 run one pool each, item n+2 is a separator and the last item opens the
 * preferences. slot_of maps each index to that layout and the other methods switch on it, so the
 * count and the layout follow pools.get_count() each time the host asks. The separators are
 * dynamic nodes made by dynamic_instantiate, and each pool command gets a guid derived from one
 * base.
 */
#include "kestrova/integration/pool_commands.h"

#include "host/core_api.h"
#include "host/playlist.h"
#include "host/service_factory.h"
#include "host/ui_control.h"
#include "kestrova/engine/all_pools.h"
#include "kestrova/engine/run_pool.h"
#include "kestrova/model/settings.h"

namespace kestrova {

namespace {

constexpr const char* all_pools_text = "All pools";
constexpr const char* more_text = "More ...";

uint32_t pool_count() { return uint32_t(pools.get_count()); }

}  // namespace

orvex::guid pool_command_guid(uint32_t index) {
    orvex::guid g = pool_command_guid_base;
    // The index is added to the last guid byte and wraps at 256. Menu indices are passed in, so
    // the first pool, at index 2, adds 2.
    g.data4[7] = uint8_t(g.data4[7] + index);
    return g;
}

KestrovaCommands::Slot KestrovaCommands::slot_of(uint32_t index) {
    uint32_t n = pool_count();
    if (index == 0) return Slot::all_pools;
    if (index == 1) return Slot::first_separator;
    // With 3 pools the layout is: 0 all pools, 1 separator, 2 to 4 pools, 5 separator, 6 more.
    // That matches a get_command_count of 7.
    if (index < n + 2) return Slot::pool;
    if (index == n + 2) return Slot::second_separator;
    return Slot::more;
}

uint32_t KestrovaCommands::get_command_count() { return pool_count() + 4; }

orvex::guid KestrovaCommands::get_command(uint32_t index) {
    switch (slot_of(index)) {
        case Slot::all_pools: return all_pools_command_guid;
        case Slot::pool: return pool_command_guid(index);
        case Slot::more: return more_command_guid;
        default: return orvex::null_guid;
    }
}

void KestrovaCommands::get_name(uint32_t index, orvex::string_out& out) {
    switch (slot_of(index)) {
        case Slot::all_pools: out.set_string(all_pools_text); break;
        // The menu index minus the two leading items gives the pool index.
        case Slot::pool: out.set_string(pools[index - 2].name); break;
        case Slot::more: out.set_string(more_text); break;
        default: break;
    }
}

bool KestrovaCommands::get_description(uint32_t index, orvex::string_out& out) {
    get_name(index, out);
    return true;
}

orvex::guid KestrovaCommands::get_parent() { return popup_group_guid; }

uint32_t KestrovaCommands::get_sort_priority() { return sort_priority_dontcare; }

bool KestrovaCommands::get_display(uint32_t index, orvex::string_out& text, uint32_t& flags) {
    flags = 0;
    get_name(index, text);
    // "All pools" is shown disabled when there are no pools.
    if (index == 0 && pool_count() == 0) flags |= flag_disabled;
    // With no pools the first separator is not shown; the second one still is.
    if (index == 1) return pool_count() != 0;
    return true;
}

void KestrovaCommands::execute(uint32_t index, orvex::service_ptr_t<orvex::service_base> callback) {
    callback.release();
    switch (slot_of(index)) {
        case Slot::all_pools: run_all_pools(orvex::infinite32); break;
        // Both runs target the active playlist, and their results are ignored.
        case Slot::pool: run_pool(index - 2, orvex::infinite32); break;
        case Slot::more:
            // "More ..." opens this component's preferences page.
            orvex::standard_api_create_t<orvex::ui_control>()->show_preferences(preferences_page_guid);
            break;
        default: break;
    }
}

bool KestrovaCommands::is_command_dynamic(uint32_t index) {
    Slot slot = slot_of(index);
    return slot == Slot::first_separator || slot == Slot::second_separator;
}

orvex::service_ptr_t<orvex::mainmenu_node> KestrovaCommands::dynamic_instantiate(uint32_t index) {
    if (!is_command_dynamic(index)) return nullptr;
    return orvex::make_service<orvex::mainmenu_node_separator>();
}

namespace {
orvex::service_factory_single_t<KestrovaCommands> g_pool_commands;
// Registers the Kestrova popup under popup_parent_guid; the commands above place themselves in it
// through get_parent.
mainmenu_group_popup_factory g_popup_group(popup_group_guid, popup_parent_guid,
                                           orvex::mainmenu_commands::sort_priority_dontcare, "Kestrova");
}  // namespace

}  // namespace kestrova
