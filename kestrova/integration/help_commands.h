/*
 * Declares the Help menu command set together with the fixed identifiers it hands to the host.
 */
#pragma once
// The "Kestrova" command of the host's Help menu, which opens the help file.
#include "host/mainmenu.h"

namespace kestrova {

class HelpCommands : public orvex::mainmenu_commands {
public:
    // The command's identity as the host sees it; get_command answers it for index 0.
    static constexpr orvex::guid command_guid = orvex::make_guid("{4C803F32-93F8-454A-8529-FA30ADC6BCDE}");
    // The menu the command is placed under, answered by get_parent.
    static constexpr orvex::guid parent_guid = orvex::make_guid("{25DC3DB7-996A-4F48-AF53-712032EFA04F}");

    uint32_t get_command_count() override;
    orvex::guid get_command(uint32_t index) override;
    void get_name(uint32_t index, orvex::string_out& out) override;
    bool get_description(uint32_t index, orvex::string_out& out) override;
    orvex::guid get_parent() override;
    uint32_t get_sort_priority() override;
    bool get_display(uint32_t index, orvex::string_out& text, uint32_t& flags) override;
    void execute(uint32_t index, orvex::service_ptr_t<orvex::service_base> callback) override;
};

}  // namespace kestrova
