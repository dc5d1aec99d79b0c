#pragma once
// The headless runner: one command per line against the host and its components.
//
// Output of each command, one line each (nothing when a command only changes state):
//   components               "<file>: <name> <version>" per component ("<file>" alone
//                            when it has no componentversion service), in load order
//   library add PATH         "<n> tracks added" (a catalogue is kept in binary form in
//                            <profile>/library and read from it while it is unchanged)
//   library count            "<n> tracks"
//   playlist new NAME        (nothing)            playlist activate NAME   (nothing)
//   playlist list            "<index>: <name> (<n> items)" + " [active]" + " [playing]"
//   playlist print NAME [F]  "<index>: <item formatted with F>"; F defaults to
//                            "%artist% - %album% - %tracknumber% - %title%"
//   playlist add NAME QUERY  "<n> items added" (library tracks that match, by path)
//   playlist clear NAME      (nothing)
//   menu list                the tree, as MainMenu::listing describes
//   menu run PATH|{GUID}     nothing when it ran; "disabled" for a greyed command and
//                            "hidden" for a hidden one, neither of which runs
//   play NAME INDEX, pause, resume, stop, seek SECONDS, order NAME, advance SECONDS
//                            (nothing)
//   status                   "stopped", or "<playing|paused> <playlist>:<index> <artist> -
//                            <title> at <position> of <length>" (seconds, 3 decimals)
//   format NAME INDEX SCRIPT the item formatted with SCRIPT
//   echo TEXT                TEXT
//   config save              (nothing)
//   seam answer-file PATH|-  (nothing; "-" answers the next file dialog as cancelled)
//   seam answer-box N        (nothing; N is the button id the next message box answers)
//   seam records             every call the shared test seam recorded, one per line
//   leaks                    "live objects: <n>", the host objects alive now (the host's
//                            own included; orvex.exe checks for 0 again at exit)
// Names are bare words or double-quoted ("My list", with \" and \\); QUERY, F, SCRIPT,
// PATH and TEXT are the rest of the line. After every command the main-thread queue is
// drained, and each message box a component showed meanwhile prints as
//   "message box: <caption>: <text>"
// Host reports (skipped files, preferences requests, configuration problems) print as they
// happen. A bad command or argument, or an error a command raises, ends the run.
#include <functional>
#include <string>
#include <string_view>

#include "orvex/app/command_words.h"

namespace orvex::core {
class Host;
}

namespace orvex::app {

class ComponentSet;

class Runner {
public:
    using Output = std::function<void(const std::string&)>;  // one line, without its break

    Runner(core::Host& host, ComponentSet& components, Output output);

    // Runs one command, drains the main-thread queue and prints the message boxes shown.
    // Throws CommandError for a bad command or argument and passes on what the host or a
    // component raises.
    void execute(std::string_view command);

private:
    void dispatch(CommandWords& words);
    void drain();
    void print_message_boxes();

    void components_command(CommandWords& words);
    void library_command(CommandWords& words);
    void playlist_command(CommandWords& words);
    void menu_command(CommandWords& words);
    void seam_command(CommandWords& words);
    void playback_command(const std::string& verb, CommandWords& words);
    void status_command(CommandWords& words);
    void format_command(CommandWords& words);

    core::Host& host_;
    ComponentSet& components_;
    Output out_;
    size_t seam_seen_ = 0;
};

}  // namespace orvex::app
