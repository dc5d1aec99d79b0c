// The preferences dialog in the GUI host: opened from File > Preferences and through the
// UI-control service (a component's "show preferences at this page"), and the runner's
// `prefs` commands, which act as the service and the dialog's buttons do.
#include <memory>

#include "host/guid.h"
#include "orvex/app/gui_commands.h"
#include "orvex/app/gui_session.h"
#include "orvex/app/main_window.h"
#include "orvex/app/preferences_dialog.h"
#include "orvex/core/host.h"
#include "orvex/core/ui_control.h"

namespace orvex::app {

namespace {

// Owns the dialog, parented to the main window, and is the UI-control service's preferences
// handler for its lifetime; the destructor clears the handler so the service keeps no pointer into
// a destroyed dialog.
class PreferencesPart : public GuiPart {
public:
    explicit PreferencesPart(GuiSession& session)
        : dialog(session.main.window(), session.components), control_(session.host.ui_control()) {
        control_.set_preferences_handler([this](const guid& page) { dialog.open(page); });
        // confirmed_change is read each time a change is applied, so a hook set after installation
        // still runs, and an unset one is skipped.
        dialog.set_applied_listener([&session] {
            if (session.confirmed_change) session.confirmed_change();
        });
    }
    ~PreferencesPart() override { control_.set_preferences_handler(nullptr); }

    PreferencesDialog dialog;

private:
    core::UiControl& control_;
};

PreferencesDialog& preferences_of(GuiSession& session) {
    for (const auto& part : session.parts)
        if (auto* p = dynamic_cast<PreferencesPart*>(part.get())) return p->dialog;
    // The same dynamic_cast search over session.parts; this throws when install_preferences never
    // ran.
    throw CommandError("the host has no preferences dialog");
}

PreferencesDialog& open_dialog(GuiSession& session) {
    PreferencesDialog& dialog = preferences_of(session);
    if (!dialog.is_open()) throw CommandError("the preferences are not open");
    return dialog;
}

void prefs_command(GuiSession& session, CommandWords& words) {
    const std::string what = words.take("prefs command");
    if (what == "open") {
        const std::string text = words.take("page GUID");
        words.finish();
        std::optional<guid> page = guid_from_string(text.c_str());
        if (!page) throw CommandError("not a GUID: " + text);
        // The page is opened through the UI-control service, as a component would; a GUID the
        // dialog does not know leaves it on another page, which fails as "no preferences page".
        session.host.ui_control().show_preferences(*page);
        if (open_dialog(session).current_page() != *page) throw CommandError("no preferences page " + text);
        return;
    }
    // All other subcommands take no words and need the dialog open, so an unknown word with the
    // dialog closed fails as "the preferences are not open".
    words.finish();
    PreferencesDialog& dialog = open_dialog(session);
    if (what == "page") {
        return session.out(guid_to_string(dialog.current_page()) + " " + dialog.current_name() + ": Apply " +
                           (dialog.apply_enabled() ? "enabled" : "disabled"));
    }
    if (what != "ok" && what != "apply" && what != "cancel") throw CommandError("unknown prefs command: " + what);
    // The buttons refuse as a person's click would: one line, and the script goes on.
    if (!IsWindowEnabled(dialog.window())) return session.out("\"Preferences\" is disabled");
    if (what == "ok") {
        dialog.press_ok();
    } else if (what == "apply") {
        // Apply gets its own check because the button can be disabled while the dialog itself is
        // enabled.
        if (!dialog.apply_enabled()) return session.out("Apply is disabled");
        dialog.press_apply();
    } else {
        dialog.press_cancel();
    }
}

}  // namespace

void install_preferences(GuiSession& session) {
    auto part = std::make_unique<PreferencesPart>(session);
    // The pointer is taken before the part moves into session.parts; the dialog itself stays in
    // place, so the menu lambda can keep it. null_guid asks for no particular page.
    PreferencesDialog* dialog = &part->dialog;
    session.main.add_host_command({HostMenu::file, "&Preferences", [dialog] { dialog->open(null_guid); }, {}});
    session.parts.push_back(std::move(part));
}

void register_preferences_commands(GuiCommands& commands) { commands.add("prefs", prefs_command); }

}  // namespace orvex::app
