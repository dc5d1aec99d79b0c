/*
 * Serves the single Help menu entry: one command whose name, description and display text are all
 * the same label, and which opens the help file when run.
 */
#include "kestrova/integration/help_commands.h"

#include "host/service_factory.h"
#include "kestrova/integration/help_file.h"

namespace kestrova {

namespace {
constexpr const char* help_text = "Kestrova";
}

uint32_t HelpCommands::get_command_count() { return 1; }

// Any index other than 0 answers the null guid.
orvex::guid HelpCommands::get_command(uint32_t index) { return index == 0 ? command_guid : orvex::null_guid; }

void HelpCommands::get_name(uint32_t, orvex::string_out& out) { out.set_string(help_text); }

bool HelpCommands::get_description(uint32_t, orvex::string_out& out) {
    out.set_string(help_text);
    return true;
}

orvex::guid HelpCommands::get_parent() { return parent_guid; }

uint32_t HelpCommands::get_sort_priority() { return sort_priority_base; }

bool HelpCommands::get_display(uint32_t, orvex::string_out& text, uint32_t& flags) {
    flags = 0;
    text.set_string(help_text);
    return true;
}

void HelpCommands::execute(uint32_t index, orvex::service_ptr_t<orvex::service_base> callback) {
    // The completion callback is dropped at once. show_help_file runs before execute returns and
    // reports its own failure to the user.
    callback.release();
    if (index == 0) show_help_file();
}

namespace {
orvex::service_factory_single_t<HelpCommands> g_help_commands;
}

}  // namespace kestrova
