// The probe's "Probe" popup in the Help menu:
//   0 Bump      counter + 1
//   1 (dynamic separator)
//   2 Greyed    always greyed; counter + 100 if it ever runs
//   3 Hidden    never shown; counter + 1000 if it ever runs
//   4 Box       a message box "Counter is <counter>" captioned "Probe"
//   5 Chain     a main-thread task that adds 1 and posts the next, three tasks in all
//   6 Runaway   a main-thread task that posts itself again, forever
//   7 Lookup    looks up a service nobody registered
//   8 More      a dynamic popup: Double (counter * 2), a separator, Reset (the default)
#include <windows.h>

#include <string>
#include <vector>

#include "host/core_api.h"
#include "host/main_thread.h"
#include "host/mainmenu.h"
#include "host/service_factory.h"
#include "orvex/shared/shared.h"
#include "tests/component/probe_api.h"
#include "tests/component/probe_settings.h"

namespace probe {

using namespace orvex;

namespace {

// Local to this file; bump_guid, double_guid and popup_guid come from probe_api.h because the
// tests refer to them too.
constexpr guid greyed_guid = make_guid("{89A5004D-1F37-4F72-B3AF-2FF96BC9F5B1}");
constexpr guid hidden_guid = make_guid("{99A8B1A0-6FC8-42D5-B4EE-059274E1C1CA}");
constexpr guid box_guid = make_guid("{6BF0B6F2-EFEF-4582-AC10-4C9E366F5822}");
constexpr guid chain_guid = make_guid("{3E9F4C0B-54F0-4C55-8A4B-0D51E0E4D3A1}");
constexpr guid runaway_guid = make_guid("{7D21B0A4-92E6-4B07-9F5C-1A8E3C6D2B90}");
constexpr guid lookup_guid = make_guid("{C4E8A2F6-1B3D-4E57-A9C0-5F7D3B1E8A26}");
constexpr guid reset_guid = make_guid("{E0B7C3D9-46A2-4F18-B5E1-9C2A7D4F0B63}");

// Queues the task on the host's main-thread callback manager, so it runs later and not inside the
// caller.
void post(const service_ptr_t<main_thread_callback>& task) {
    standard_api_create_t<main_thread_callback_manager>()->add_callback(task);
}

// Adds one per run and queues a successor with one fewer left. ChainTask(3) adds 1 and posts
// ChainTask(2), which adds 1 and posts ChainTask(1), which adds 1 and stops, for +3 over three
// separate runs.
class ChainTask : public main_thread_callback {
public:
    explicit ChainTask(int left) : left_(left) {}
    void callback_run() override {
        counter = counter + 1;
        if (left_ > 1) post(make_service<ChainTask>(left_ - 1));
    }

private:
    int left_;
};

class RunawayTask : public main_thread_callback {
public:
    // Every run queues a fresh copy of itself, so the queue never drains.
    void callback_run() override { post(make_service<RunawayTask>()); }
};

// Holds a plain function pointer, which is why GroupNode passes only captureless lambdas. text_
// keeps the pointer, not a copy, so the text must outlive the node, as string literals do.
class CommandNode : public mainmenu_node {
public:
    CommandNode(const char* text, const guid& id, void (*run)()) : text_(text), id_(id), run_(run) {}
    uint32_t get_type() override { return type_command; }
    void get_display(string_out& text, uint32_t& flags) override {
        text.set_string(text_);
        flags = 0;
    }
    size_t get_children_count() override { return 0; }
    service_ptr_t<mainmenu_node> get_child(size_t) override { return nullptr; }
    void execute(service_ptr_t<service_base>) override { run_(); }
    guid get_guid() override { return id_; }

private:
    const char* text_;
    guid id_;
    void (*run_)();
};

class GroupNode : public mainmenu_node {
public:
    // The three children are built once per node, and the separator in the middle has no command
    // of its own.
    GroupNode() {
        children_.push_back(make_service<CommandNode>("Double", double_guid, [] { counter = counter * 2; }));
        children_.push_back(make_service<mainmenu_node_separator>());
        children_.push_back(make_service<CommandNode>("Reset", reset_guid, [] { counter = counter_default; }));
    }
    uint32_t get_type() override { return type_group; }
    void get_display(string_out& text, uint32_t& flags) override {
        text.set_string("More");
        flags = 0;
    }
    size_t get_children_count() override { return children_.size(); }
    // An index past the end yields nullptr rather than reading beyond the vector.
    service_ptr_t<mainmenu_node> get_child(size_t i) override { return i < children_.size() ? children_[i] : nullptr; }
    void execute(service_ptr_t<service_base>) override {}
    // The group itself is not a command, so it carries the null GUID and its execute does nothing.
    guid get_guid() override { return null_guid; }

private:
    std::vector<service_ptr_t<mainmenu_node>> children_;
};

// One row per menu index. Dynamic rows have no fixed name and carry the null GUID, because their
// nodes come from dynamic_instantiate.
struct Command {
    const char* name;
    guid id;
    bool dynamic;
};

// Row positions are the indices hard-coded in get_display, execute and dynamic_instantiate, so
// reordering rows means changing all three.
constexpr Command commands[] = {
    {"Bump", bump_guid, false},   {"", null_guid, true},           {"Greyed", greyed_guid, false},
    {"Hidden", hidden_guid, false}, {"Box", box_guid, false},      {"Chain", chain_guid, false},
    {"Runaway", runaway_guid, false}, {"Lookup", lookup_guid, false}, {"More", null_guid, true},
};
// Nine rows, so valid indices run from 0 to 8.
constexpr uint32_t command_count = sizeof commands / sizeof commands[0];

class ProbeCommands : public mainmenu_commands_v2 {
public:
    uint32_t get_command_count() override { return command_count; }
    guid get_command(uint32_t i) override { return i < command_count ? commands[i].id : null_guid; }
    void get_name(uint32_t i, string_out& out) override {
        // Dynamic rows and out-of-range indices leave out untouched.
        if (i < command_count && !commands[i].dynamic) out.set_string(commands[i].name);
    }
    bool get_description(uint32_t i, string_out& out) override {
        // The description is the same text as the name.
        get_name(i, out);
        return true;
    }
    guid get_parent() override { return popup_guid; }
    uint32_t get_sort_priority() override { return sort_priority_dontcare; }
    bool get_display(uint32_t i, string_out& text, uint32_t& flags) override {
        // Only index 2 is flagged disabled. Returning false for index 3 keeps Hidden out of the
        // menu, although execute still has a case for it.
        flags = i == 2 ? uint32_t(flag_disabled) : 0u;
        get_name(i, text);
        return i != 3;
    }
    void execute(uint32_t i, service_ptr_t<service_base>) override {
        switch (i) {
            case 0: counter = counter + 1; break;
            case 2: counter = counter + 100; break;
            case 3: counter = counter + 1000; break;
            case 4: {
                // counter.get() is read when the command runs, so with the default setting the box
                // shows "Counter is 7".
                std::string text = "Counter is " + std::to_string(counter.get());
                uMessageBox(get_core()->get_main_window(), text.c_str(), "Probe", MB_OK);
                break;
            }
            case 5: post(make_service<ChainTask>(3)); break;
            case 6: post(make_service<RunawayTask>()); break;
            // Goes through probe_control instead of looking the service up here, so the failing
            // lookup is the same one the tests reach through lookup(lookup_missing).
            case 7: standard_api_create_t<probe_control>()->lookup(probe_control::lookup_missing); break;
            // Indices 1 and 8 are dynamic and have no action here.
            default: break;
        }
    }
    bool is_command_dynamic(uint32_t i) override { return i < command_count && commands[i].dynamic; }
    // Returns a new node on each call; any index that is not dynamic gets nullptr.
    service_ptr_t<mainmenu_node> dynamic_instantiate(uint32_t i) override {
        if (i == 1) return make_service<mainmenu_node_separator>();
        if (i == 8) return make_service<GroupNode>();
        return nullptr;
    }
};

class ProbePopup : public mainmenu_group_popup {
public:
    guid get_guid() override { return popup_guid; }
    // Places the popup under the Help group at base priority plus 1; the Probe UI popup in
    // probe_element.cpp uses base plus 2.
    guid get_parent() override { return mainmenu_groups::help; }
    uint32_t get_sort_priority() override { return mainmenu_commands::sort_priority_base + 1; }
    void get_display_string(string_out& out) override { out.set_string("Probe"); }
};

service_factory_single_t<ProbeCommands> commands_factory;
service_factory_single_t<ProbePopup> popup_factory;

}  // namespace

}  // namespace probe
