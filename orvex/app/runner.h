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
//   config save              (nothing) saves the profile now; what cannot be saved ends the
//                            run with "configuration not saved: <entry>: <error>"
//   seam answer-file PATH|-  (nothing; "-" answers the next file dialog as cancelled)
//   seam answer-box N        (nothing; N is the button id the next message box answers)
//   seam answer-colour RRGGBB|-   (nothing; the next colour picker accepts that colour, or
//                            "-" cancels it)
//   seam answer-font FACE HEIGHT|-   (nothing; the next font picker accepts an installed
//                            FACE (quoted when it has blanks) at LOGFONT height HEIGHT, a
//                            whole number other than 0 (negative: character height in
//                            pixels), regular weight; "-" cancels it)
//   seam records             every call the shared test seam recorded, one per line
//   process                  "process: working set <n> KiB, GDI objects <n>, USER objects <n>,
//                            handles <n>, live objects <n>, CPU <ms> ms" (processor time used
//                            so far, user and kernel, one decimal)
//   leaks                    "live objects: <n>", the host objects alive now (the host's
//                            own included; orvex.exe checks for 0 again at exit)
// GUI runs (orvex.exe --gui --script FILE, gui_commands.h; without --gui each of these ends
// the run with "<verb> needs --gui"). Indexes count from 0; CAPTION names a visible
// top-level window of the process; ID is a control identifier found breadth first among the
// window's descendants; VK is a number or a name (apps, enter, esc, tab, space, arrows ...),
// alt+VK the key with Alt held (a mnemonic):
//   window show [W H]        shows the main window (restored), its client area W x H if given
//   window minimize          minimises it (elements are told they are hidden)
//   wait MS                  runs the message loop for MS ms of real time (the next command
//                            waits; timers, paints and playback go on)
//   status                   the status bar's text as shown ("Stopped", "Playing: <artist -
//                            title> m:ss / m:ss", or an override's text); headless: as above
//   layout print             "<index> {GUID} \"<name>\" <left> <top> <right> <bottom>" per
//                            element: its client rectangle in main-window client coordinates;
//                            name "<missing>" for a placeholder of an element not installed
//   element add GUID [HEX]   "<index>": a new instance at the right end, with the bytes given
//                            (none: the element's default configuration)
//   element remove INDEX     (nothing) the host releases the instance
//   element config INDEX     the instance's configuration in lower-case hex
//   element size INDEX W H   (nothing) the element's client area becomes W x H (the main
//                            window grows or shrinks around the layout); a size the screen
//                            cannot hold ends the run with one line saying what it became
//   element mouse INDEX ACTION X Y   ACTION: move, left, left-double, middle, middle-double,
//                            right; sent as mouse messages to the deepest visible window at
//                            X Y (element client coordinates)
//   element key INDEX VK     a key press to the element (its focused window if it has one);
//                            mouse and key print "\"<caption>\" is disabled" and do nothing
//                            while a modal dialog has disabled the element's top-level window
//   element tooltip INDEX    "active|inactive <text>", line breaks in the text shown as \n
//   element bump GUID        "true" or "false"
//   editing on|off           layout editing mode
//   fonts changed            the fonts-changed notification to every element (and panel)
//   popup answer TEXT|cancel the next pop-up menu (or the one up now) prints one line per
//                            item, "<id> <text>" + " [default]" " [grey]" " [checked]"
//                            " [popup]", separators "0 ---- [separator]", and the item with
//                            that text is chosen (keyboard), or the menu cancelled; an item
//                            that is missing or greyed cancels it and ends the run
//   dialogs                  "\"<caption>\" <class> <client width> <client height>" per visible
//                            top-level window of the process
//   dialog "CAPTION" click ID | text ID [VALUE] | select ID ITEM | spin ID up|down [N] |
//          state ID | items ID | rows ID | key VK
//                            click a button; print or type an edit's (or a combo box's) text;
//                            select a list, combo or list-view item by index or text (the
//                            control takes the focus, as from a person's click); step an
//                            up-down control; "enabled|disabled checked|unchecked <text>"; one
//                            line per item (list-view cells joined by tabs); the list-view
//                            rows in sight, "rows <first>-<last> of <count>"; a key press
//                            through the dialog's navigation. VALUE is the rest of the line
//                            without its surrounding blanks, or one double-quoted word that
//                            keeps them (\" and \\ inside; "" is the empty text).
//                            click, text VALUE, select, spin and key act only where a person's
//                            input would: otherwise they print one line and do nothing, and
//                            the script goes on: "<ID> is hidden", "<ID> is disabled" (the
//                            control or a window between it and the dialog), "<ID> is
//                            read-only" (text), "\"<CAPTION>\" is disabled" (a modal dialog
//                            of its own is open)
//   key [shift+][ctrl+][alt+]VK   a key pressed and released for the window with the focus,
//                            as the keyboard does: through the message loop's queue, its
//                            filters and the dialogs' navigation, with the modifiers held
//   focus                    "\"<caption>\" <class> \"<text>\"" of the window with the focus
//                            (the caption of its top-level window) + " element <index>" when
//                            it is in an element of the layout; "none"
//   screenshot FILE [main | element INDEX | dialog "CAPTION" | <part's target> ...]
//                            the window's client area as a 24-bit PNG
// A command that opens a modal dialog or a menu returns (for the script) once the new window
// is visible and its loop idle; the following commands run inside that loop. When the
// command's loop shows no new window within 5 s, "no dialog came up within 5000 ms" is
// printed and the script goes on inside it. Commands that open nothing return at once.
// Further verbs come from the GUI host's parts (gui_commands.cpp lists them).
// Names are bare words or double-quoted ("My list", with \" and \\); QUERY, F, SCRIPT,
// PATH and TEXT are the rest of the line. After every command the main-thread queue is
// drained, and each message box and picker a component showed meanwhile prints as
//   "message box: <caption>: <text>"
//   "colour picker: <RRGGBB given> -> <RRGGBB chosen|cancelled>"
//   "font picker: <face> <height given> -> <face> <height chosen|cancelled>"
// (a picker with no scripted answer left is cancelled, a message box answers Cancel).
// Host reports (skipped files, preferences requests, configuration problems) print as they
// happen. A bad command or argument, or an error a command raises, ends the run.
#include <deque>
#include <functional>
#include <map>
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

    // A further verb (the GUI commands, gui_commands.h); it takes precedence over a
    // built-in command of the same name.
    using Command = std::function<void(CommandWords&)>;
    void add_command(const std::string& verb, Command command) { extra_[verb] = std::move(command); }
    // What `config save` does: saves the profile and answers what could not be saved
    // (empty when all was kept).
    void set_save(std::function<std::string()> save) { save_ = std::move(save); }
    // Runs after each command (the host then keeps what the command changed).
    void set_after_command(std::function<void()> after) { after_command_ = std::move(after); }

private:
    void dispatch(CommandWords& words);
    void drain();
    // Message boxes and pickers shown since the last call, one line each.
    void print_seam_dialogs();
    static std::string next_picker_answer(std::deque<std::string>& answers);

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
    // Boxes shown before the first command (while the host started) print after it too.
    size_t seam_seen_ = 0;
    // The pickers' scripted answers as printed, in the order the seam takes them.
    std::deque<std::string> colour_answers_, font_answers_;
    std::map<std::string, Command> extra_;
    std::function<std::string()> save_;
    std::function<void()> after_command_;
};

}  // namespace orvex::app
