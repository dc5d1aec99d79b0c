// The main-menu tree over probe.dll's popup plus a few host-side services that exercise
// ordering, sections and top-level menus of components.
#include <gtest/gtest.h>

#include <memory>

#include "orvex/app/component_set.h"
#include "orvex/app/main_menu.h"
#include "orvex/shared/shared.h"
#include "tests/component/probe_api.h"
#include "tests/orvex/app/test_support.h"

namespace orvex::app::test {
namespace {

// The section group hangs under File with priority 1, so it sorts above the File command "Same"
// (priority 5). Tools has no parent, so it becomes a top-level menu listed after the host's own
// menus.
constexpr guid tools_guid = make_guid("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
constexpr guid section_guid = make_guid("{1A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");

// A main-menu group that is either a popup or a plain group. The popup_ flag only changes what
// query answers.
class Group : public mainmenu_group_popup {
public:
    Group(guid id, guid parent, uint32_t priority, const char* text, bool popup)
        : id_(id), parent_(parent), priority_(priority), text_(text), popup_(popup) {}
    guid get_guid() override { return id_; }
    guid get_parent() override { return parent_; }
    uint32_t get_sort_priority() override { return priority_; }
    void get_display_string(string_out& out) override { out.set_string(text_); }
    // When popup_ is false, asking for the popup interface yields nullptr, so the host sees a
    // plain group and lists it as "[section]" with its children inline. Every other id goes to the
    // base query.
    service_base* query(const guid& id) noexcept override {
        return id == mainmenu_group_popup::class_guid && !popup_ ? nullptr : mainmenu_group_popup::query(id);
    }

private:
    guid id_, parent_;
    uint32_t priority_;
    const char* text_;
    bool popup_;
};

// One command per instance.
class Commands : public mainmenu_commands {
public:
    // Name, description and display text are all the same string. The index argument is ignored
    // because the count is always 1.
    Commands(guid parent, uint32_t priority, const char* text, guid id) : parent_(parent), priority_(priority), text_(text), id_(id) {}
    uint32_t get_command_count() override { return 1; }
    guid get_command(uint32_t) override { return id_; }
    void get_name(uint32_t, string_out& out) override { out.set_string(text_); }
    bool get_description(uint32_t, string_out& out) override {
        out.set_string(text_);
        return true;
    }
    guid get_parent() override { return parent_; }
    uint32_t get_sort_priority() override { return priority_; }
    bool get_display(uint32_t, string_out& text, uint32_t& flags) override {
        text.set_string(text_);
        // Flags of 0 make the command list without "[greyed]" or "[hidden]" and let run return
        // ran.
        flags = 0;
        return true;
    }
    // The command only counts its calls. This lets a test tell which of the two "Same" commands
    // was run.
    void execute(uint32_t, service_ptr_t<service_base>) override { ++runs; }
    int runs = 0;

private:
    guid parent_;
    uint32_t priority_;
    const char* text_;
    guid id_;
};

class MainMenuTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is made the core before probe.dll loads. TearDown clears it again.
        shared_seam_enable(true);
        set_core(&registry);
        ASSERT_TRUE(set.load(probe_folder() + "\\probe.dll"));
        add_command(mainmenu_groups::help, 0, "First", make_guid("{2A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
        // Two commands named "Same", under File and Edit, make the short path "Same" ambiguous,
        // while "File/Same" and "Edit/Same" stay unique.
        add_command(mainmenu_groups::file, 5, "Same", make_guid("{3A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
        add_command(mainmenu_groups::edit, 5, "Same", make_guid("{4A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
        registry.add_instance<mainmenu_group>(make_service<Group>(section_guid, mainmenu_groups::file, 1, "", false));
        add_command(section_guid, 0, "In section", make_guid("{5A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
        registry.add_instance<mainmenu_group>(make_service<Group>(tools_guid, null_guid, 0, "Tools", true));
        add_command(tools_guid, 0, "Tool", make_guid("{6A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));
        // A group named after a host menu stays out: the host's menus are its own.
        registry.add_instance<mainmenu_group>(make_service<Group>(mainmenu_groups::help, null_guid, 0, "Hilfe", true));
        // Each test starts with the probe counter at counter_default. The run test traces from
        // that value.
        control = standard_api_create_t<probe::probe_control>();
        control->set_counter(probe::counter_default);
    }
    void TearDown() override { set_core(nullptr); }

    // Commands are kept in insertion order: 0 First, 1 File/Same, 2 Edit/Same, 3 In section, 4
    // Tool.
    void add_command(guid parent, uint32_t priority, const char* text, guid id) {
        auto c = make_service<Commands>(parent, priority, text, id);
        commands.push_back(c);
        registry.add_instance<mainmenu_commands>(c);
    }

    // Members initialise in declaration order. profile must come before keeper, which reads its
    // path, and registry, keeper and reports must come before set, whose constructor and callback
    // use them.
    TempFolder profile;
    core::ServiceRegistry registry;
    std::vector<std::string> reports;
    Profile keeper{profile.path()};
    ComponentSet set{registry, keeper, [this](const std::string& line) { reports.push_back(line); }};
    std::vector<service_ptr_t<Commands>> commands;
    service_ptr_t<probe::probe_control> control;
};

TEST_F(MainMenuTree, ListsEveryMenuInOrderWithStates) {
    // The host menus come first in fixed order, followed by component top-level menus. Within
    // Help, the host-side "First" comes before probe.dll's popups, and the "Hilfe" group adds no
    // second Help.
    EXPECT_EQ(MainMenu::build().listing(),
              "File\n"
              "  [section]\n"
              "    In section {5A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}\n"
              "  Same {3A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}\n"
              "Edit\n"
              "  Same {4A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}\n"
              "Library\n"
              "Playback\n"
              "Help\n"
              "  First {2A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}\n"
              "  Probe/\n"
              "    Bump {CCA90756-3A2B-4268-95B3-54C8E921CC58}\n"
              "    ----\n"
              "    Greyed {89A5004D-1F37-4F72-B3AF-2FF96BC9F5B1} [greyed]\n"
              "    Hidden {99A8B1A0-6FC8-42D5-B4EE-059274E1C1CA} [hidden]\n"
              "    Box {6BF0B6F2-EFEF-4582-AC10-4C9E366F5822}\n"
              "    Chain {3E9F4C0B-54F0-4C55-8A4B-0D51E0E4D3A1}\n"
              "    Runaway {7D21B0A4-92E6-4B07-9F5C-1A8E3C6D2B90}\n"
              "    Lookup {C4E8A2F6-1B3D-4E57-A9C0-5F7D3B1E8A26}\n"
              "    More/\n"
              "      Double {5F508AB1-E387-48D6-899E-26B3B8BD0E9C}\n"
              "      ----\n"
              "      Reset {E0B7C3D9-46A2-4F18-B5E1-9C2A7D4F0B63}\n"
              "  Probe UI/\n"
              "    Log {B41E7C92-5D3A-4F68-9E07-2A8C6D1F5B43}\n"
              "    Dialog {2E6C9B14-7F3A-4D85-B1C0-93A7E5D2F168}\n"
              "Tools\n"
              "  Tool {6A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}\n");
}

TEST_F(MainMenuTree, FindsCommandsByPathShortPathAndGuid) {
    MainMenu menu = MainMenu::build();
    struct Case {
        const char* path;
        const char* text;
    } cases[] = {
        {"Help/Probe/Bump", "Bump"},
        {"Probe/Bump", "Bump"},
        {"Probe/More/Double", "Double"},
        {"{5F508AB1-E387-48D6-899E-26B3B8BD0E9C}", "Double"},
        {"{cca90756-3a2b-4268-95b3-54c8e921cc58}", "Bump"},
        {"File/Same", "Same"},
        {"Edit/Same", "Same"},
        {"File/In section", "In section"},
        {"Tools/Tool", "Tool"},
    };
    // A command is found by its full path, by its path without the top-level menu, or by its GUID
    // in either letter case.
    for (const Case& c : cases) EXPECT_EQ(menu.find(c.path).text, c.text) << c.path;
}

// "Same" matches two commands and is reported as ambiguous. A malformed GUID gets its own message,
// distinct from a well-formed GUID that names nothing.
TEST_F(MainMenuTree, RejectsPathsThatNameNoSingleCommand) {
    MainMenu menu = MainMenu::build();
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"Same", "ambiguous menu command: Same"},
        {"Help/Probe", "no menu command: Help/Probe"},  // a popup
        {"Probe/bump", "no menu command: Probe/bump"},  // texts match exactly
        {"Bump", "no menu command: Bump"},               // only the top-level menu may be left out
        {"Help/Probe/Bump/", "no menu command: Help/Probe/Bump/"},
        {"", "no menu command: "},
        {"{00000000-0000-0000-0000-000000000000}", "no menu command: {00000000-0000-0000-0000-000000000000}"},
        {"{CCA90756}", "not a GUID: {CCA90756}"},
    };
    // Every case must throw. A find that returns counts as a failure.
    for (const Case& c : cases) {
        try {
            menu.find(c.path);
            ADD_FAILURE() << c.path;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(MainMenuTree, RunsCommandsButNeitherGreyedNorHiddenOnes) {
    MainMenu menu = MainMenu::build();
    // Counter trace with d = counter_default: Bump gives d+1, and the greyed and hidden commands
    // leave it at d+1. Double then gives 2(d+1), and Reset returns it to d.
    EXPECT_EQ(MainMenu::run(menu.find("Probe/Bump")), MainMenu::RunResult::ran);
    EXPECT_EQ(control->get_counter(), probe::counter_default + 1);
    EXPECT_EQ(MainMenu::run(menu.find("Probe/Greyed")), MainMenu::RunResult::disabled);
    EXPECT_EQ(MainMenu::run(menu.find("Probe/Hidden")), MainMenu::RunResult::hidden);
    EXPECT_EQ(control->get_counter(), probe::counter_default + 1);
    EXPECT_EQ(MainMenu::run(menu.find("Probe/More/Double")), MainMenu::RunResult::ran);
    EXPECT_EQ(control->get_counter(), 2 * (probe::counter_default + 1));
    EXPECT_EQ(MainMenu::run(menu.find("{E0B7C3D9-46A2-4F18-B5E1-9C2A7D4F0B63}")), MainMenu::RunResult::ran);
    EXPECT_EQ(control->get_counter(), probe::counter_default);
    // Only the Edit command runs; the File command with the same text stays at zero.
    EXPECT_EQ(MainMenu::run(menu.find("Edit/Same")), MainMenu::RunResult::ran);
    EXPECT_EQ(commands[1]->runs, 0);
    EXPECT_EQ(commands[2]->runs, 1);
}

TEST_F(MainMenuTree, ALookupErrorOfACommandPassesToTheHost) {
    MainMenu menu = MainMenu::build();
    // The exception from the command's service lookup comes out of run unchanged.
    EXPECT_THROW(MainMenu::run(menu.find("Probe/Lookup")), exception_service_not_found);
}

}  // namespace
}  // namespace orvex::app::test
