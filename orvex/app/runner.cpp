#include "orvex/app/runner.h"

#include "orvex/app/component_set.h"
#include "orvex/app/process_counters.h"
#include "orvex/core/host.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/shared/shared.h"

namespace orvex::app {

Runner::Runner(core::Host& host, ComponentSet& components, Output output)
    : host_(host), components_(components), out_(std::move(output)) {
    seam_seen_ = shared_seam_record_count();
}

void Runner::execute(std::string_view command) {
    CommandWords words(command);
    dispatch(words);
    drain();
    print_message_boxes();
}

void Runner::dispatch(CommandWords& words) {
    const std::string verb = words.take("command");
    if (auto extra = extra_.find(verb); extra != extra_.end()) return extra->second(words);
    if (verb == "components") return components_command(words);
    if (verb == "library") return library_command(words);
    if (verb == "playlist") return playlist_command(words);
    if (verb == "menu") return menu_command(words);
    if (verb == "seam") return seam_command(words);
    if (verb == "status") return status_command(words);
    if (verb == "format") return format_command(words);
    if (verb == "play" || verb == "pause" || verb == "resume" || verb == "stop" || verb == "seek" || verb == "order" ||
        verb == "advance")
        return playback_command(verb, words);
    if (verb == "echo") return out_(words.rest_or_empty());
    if (verb == "leaks") {
        words.finish();
        return out_("live objects: " + std::to_string(core::Host::live_objects()));
    }
    if (verb == "process") {
        words.finish();
        return out_("process: working set " + std::to_string(working_set_kib()) + " KiB, GDI objects " +
                    std::to_string(gdi_objects()) + ", USER objects " + std::to_string(user_objects()) +
                    ", handles " + std::to_string(handle_count()) + ", live objects " +
                    std::to_string(core::Host::live_objects()));
    }
    if (verb == "config") {
        const std::string what = words.take("config command");
        if (what != "save") throw CommandError("unknown config command: " + what);
        words.finish();
        components_.save_config();
        if (save_hook_) save_hook_();
        return;
    }
    throw CommandError("unknown command: " + verb);
}

void Runner::drain() {
    core::MainThreadQueue& queue = host_.main_thread();
    if (!queue.drain()) throw CommandError("main-thread tasks did not finish: " + queue.error());
}

void Runner::print_message_boxes() {
    // Records read "uMessageBox<TAB>text<TAB>caption<TAB>flags"; the text may hold tabs.
    static const std::string prefix = "uMessageBox\t";
    for (size_t n = shared_seam_record_count(); seam_seen_ < n; ++seam_seen_) {
        std::string record = shared_seam_record(seam_seen_);
        if (record.compare(0, prefix.size(), prefix) != 0) continue;
        record.erase(0, prefix.size());
        size_t flags_tab = record.rfind('\t');
        if (flags_tab == std::string::npos) continue;
        record.erase(flags_tab);
        size_t caption_tab = record.rfind('\t');
        if (caption_tab == std::string::npos) continue;
        out_("message box: " + record.substr(caption_tab + 1) + ": " + record.substr(0, caption_tab));
    }
}

void Runner::components_command(CommandWords& words) {
    words.finish();
    for (const LoadedComponent& c : components_.components()) {
        std::string line = c.file_name;
        std::string name, version;
        if (component_version(c, name, version)) line += ": " + name + " " + version;
        out_(line);
    }
}

void Runner::seam_command(CommandWords& words) {
    const std::string what = words.take("seam command");
    if (what == "answer-file") {
        std::string path = words.rest("path or -");
        shared_seam_answer_file_dialog(path == "-" ? nullptr : path.c_str());
    } else if (what == "answer-box") {
        int button = int(parse_index(words.take("button id"), "button id"));
        words.finish();
        shared_seam_answer_message_box(button);
    } else if (what == "records") {
        words.finish();
        for (size_t i = 0, n = shared_seam_record_count(); i < n; ++i) out_(shared_seam_record(i));
    } else {
        throw CommandError("unknown seam command: " + what);
    }
}

}  // namespace orvex::app
