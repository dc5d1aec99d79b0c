// The help command and the help opener, through the utility library's test seam: the shell
// call and the message box are recorded instead of shown.
#include "kestrova/integration/help_commands.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/component_client.h"
#include "kestrova/integration/help_file.h"
#include "orvex/core/host.h"
#include "orvex/shared/shared.h"

namespace kestrova {
namespace {

class HelpCommand : public testing::Test {
protected:
    // The reported path decides where the help file is looked for, and the name "kestrova.dll"
    // becomes the message box caption. The seam is switched on and emptied so each test starts
    // with no records and no canned answer.
    void SetUp() override {
        host_.registry().add_factories(orvex::service_factory_base::list_head());
        orvex_get_interface(&host_.registry(), nullptr)
            ->set_library_path("C:\\Orvex\\components\\kestrova.dll", "kestrova.dll");
        shared_seam_enable(true);
        shared_seam_reset();
    }
    // Records are cleared before the seam is switched off, so nothing recorded here is left for
    // the next test.
    void TearDown() override {
        shared_seam_reset();
        shared_seam_enable(false);
    }

    // Returns the first registered mainmenu_commands whose parent is the help group, or an empty
    // pointer when there is none.
    orvex::service_ptr_t<orvex::mainmenu_commands> help() {
        orvex::service_enum_t<orvex::mainmenu_commands> e;
        for (orvex::service_ptr_t<orvex::mainmenu_commands> c; e.next(c);)
            if (c->get_parent() == HelpCommands::parent_guid) return c;
        return nullptr;
    }

    std::vector<std::string> records() {
        std::vector<std::string> out;
        for (size_t i = 0; i < shared_seam_record_count(); ++i) out.push_back(shared_seam_record(i));
        return out;
    }

    orvex::core::Host host_;
};

// One recorded shell call, tab-separated: function, verb, file, two null arguments and show mode.
// The file is the reported folder plus help\kestrova_help.html.
const std::string opened = "uShellExecute\topen\tC:\\Orvex\\components\\help\\kestrova_help.html\t(null)\t(null)\t" +
                           std::to_string(SW_SHOWNORMAL);

TEST_F(HelpCommand, OneCommandInTheHelpMenu) {
    auto c = help();
    ASSERT_TRUE(c.is_valid());
    EXPECT_EQ(c->get_command_count(), 1u);
    EXPECT_EQ(orvex::guid_to_string(c->get_command(0)), "{4C803F32-93F8-454A-8529-FA30ADC6BCDE}");
    // An index past the single command gives the null GUID rather than failing.
    EXPECT_EQ(c->get_command(1), orvex::null_guid);
    EXPECT_EQ(orvex::guid_to_string(c->get_parent()), "{25DC3DB7-996A-4F48-AF53-712032EFA04F}");
    EXPECT_EQ(c->get_sort_priority(), 0x10000u);
    orvex::string8 name, description, text;
    c->get_name(0, name);
    EXPECT_TRUE(c->get_description(0, description));
    // Preset to a non-zero value so the test proves get_display clears the flags.
    uint32_t flags = 7;
    EXPECT_TRUE(c->get_display(0, text, flags));
    EXPECT_EQ(name.str(), "Kestrova");
    EXPECT_EQ(description.str(), "Kestrova");
    EXPECT_EQ(text.str(), "Kestrova");
    EXPECT_EQ(flags, 0u);
}

TEST_F(HelpCommand, OpensTheHelpFileBesideTheComponent) {
    shared_seam_answer_shell_execute(42);
    help()->execute(0, nullptr);
    EXPECT_EQ(records(), std::vector<std::string>{opened});
}

TEST_F(HelpCommand, TellsTheUserOnceWhenTheFileCannotBeOpened) {
    shared_seam_answer_shell_execute(2);  // ERROR_FILE_NOT_FOUND
    // A shell result of 2 is not above 32, so the open counts as failed and exactly one message
    // box follows the shell call.
    EXPECT_FALSE(show_help_file());
    std::vector<std::string> expected{opened,
                                      "uMessageBox\tUnable to open help file\tkestrova.dll\t" + std::to_string(MB_OK)};
    EXPECT_EQ(records(), expected);
}

TEST_F(HelpCommand, AResultOf32IsAFailure) {
    // Shell results above 32 mean success, and 32 itself fails. The reset clears the first call's
    // records, so the single record left shows that a success opens no message box.
    shared_seam_answer_shell_execute(32);
    EXPECT_FALSE(show_help_file());
    shared_seam_reset();
    shared_seam_answer_shell_execute(33);
    EXPECT_TRUE(show_help_file());
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(HelpCommand, OtherIndexesDoNothing) {
    // Only index 0 is a command; index 1 reaches neither the shell nor a message box.
    help()->execute(1, nullptr);
    EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace kestrova
