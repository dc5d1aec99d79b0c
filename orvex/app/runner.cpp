/*
 * Runs text commands against the host. execute() splits a command into words, and dispatch() picks
 * a handler by the first word, with extras registered in extra_ taking precedence over built-ins.
 * It then drains main-thread tasks, prints new seam records and runs the after-command hook. The
 * seam commands queue answers for file, message-box, colour and font dialogs and keep each colour
 * and font answer in a deque. When that dialog's record later appears, print_seam_dialogs pairs it
 * with the answer given, in order. Problems surface as CommandError.
 */
#include "orvex/app/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "orvex/app/component_set.h"
#include "orvex/app/process_counters.h"
#include "orvex/app/win_text.h"
#include "orvex/core/host.h"
#include "orvex/core/main_thread_queue.h"
#include "orvex/shared/shared.h"

namespace orvex::app {

Runner::Runner(core::Host& host, ComponentSet& components, Output output)
    : host_(host), components_(components), out_(std::move(output)) {}

void Runner::execute(std::string_view command) {
    CommandWords words(command);
    // Draining after the command makes tasks it posted finish before records are read; a command
    // that throws skips all three steps.
    dispatch(words);
    drain();
    print_seam_dialogs();
    if (after_command_) after_command_();
}

void Runner::dispatch(CommandWords& words) {
    const std::string verb = words.take("command");
    // Extras are looked up first, so one can replace a built-in verb of the same name.
    if (auto extra = extra_.find(verb); extra != extra_.end()) return extra->second(words);
    if (verb == "components") return components_command(words);
    if (verb == "library") return library_command(words);
    if (verb == "playlist") return playlist_command(words);
    if (verb == "menu") return menu_command(words);
    if (verb == "seam") return seam_command(words);
    if (verb == "status") return status_command(words);
    if (verb == "format") return format_command(words);
    // These verbs share one handler, which receives the verb itself.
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
        char cpu[32];
        // One decimal place, for example 1234.5.
        std::snprintf(cpu, sizeof cpu, "%.1f", cpu_milliseconds());
        return out_("process: working set " + std::to_string(working_set_kib()) + " KiB, GDI objects " +
                    std::to_string(gdi_objects()) + ", USER objects " + std::to_string(user_objects()) +
                    ", handles " + std::to_string(handle_count()) + ", live objects " +
                    std::to_string(core::Host::live_objects()) + ", CPU " + cpu + " ms");
    }
    if (verb == "config") {
        const std::string what = words.take("config command");
        if (what != "save") throw CommandError("unknown config command: " + what);
        words.finish();
        // Without a save callback, config save does nothing and succeeds.
        if (!save_) return;
        if (std::string failed = save_(); !failed.empty()) throw CommandError("configuration not saved: " + failed);
        return;
    }
    throw CommandError("unknown command: " + verb);
}

void Runner::drain() {
    core::MainThreadQueue& queue = host_.main_thread();
    // A queue that does not drain becomes a command error carrying the queue's own message.
    if (!queue.drain()) throw CommandError("main-thread tasks did not finish: " + queue.error());
}

namespace {

// "00BBGGRR" as the seam records a colour, shown as a person reads it: RRGGBB.
std::string rgb_text(const std::string& record_colour) {
    // Any text that is not 8 long is shown as it is. Example: 00336699 holds blue 33, green 66,
    // red 99, and prints as 996633.
    if (record_colour.size() != 8) return record_colour;
    return record_colour.substr(6, 2) + record_colour.substr(4, 2) + record_colour.substr(2, 2);
}

std::string rgb_text(DWORD colour) {
    char text[8];
    // Upper-case hex in red, green, blue order.
    std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(GetRValue(colour)), unsigned(GetGValue(colour)),
                  unsigned(GetBValue(colour)));
    return text;
}

// The fields of a seam record after its function name.
std::vector<std::string> record_fields(const std::string& record) {
    std::vector<std::string> fields;
    // Each field runs from just after one tab to just before the next; text before the first tab
    // is skipped, and a record with no tab gives no fields. For example, f\ta\t\tb gives a, an
    // empty field, b.
    for (size_t start = record.find('\t'); start != std::string::npos;) {
        const size_t end = record.find('\t', start + 1);
        fields.push_back(record.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
        start = end;
    }
    return fields;
}

COLORREF parse_rgb(const std::string& text) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw CommandError("not a colour (RRGGBB): " + text);
    // The six hex digits are checked first, so stoul cannot fail here.
    const unsigned long rgb = std::stoul(text, nullptr, 16);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int parse_font_height(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long height = std::strtol(text.c_str(), &end, 10);
    // Accepts a non-zero whole number within ±16384 with nothing after the digits; the sign is
    // kept, as LOGFONT reads it.
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || height == 0 || height < -16384 ||
        height > 16384)
        throw CommandError("not a font height: " + text);
    return int(height);
}

int CALLBACK note_face(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration at the first match; one hit is enough.
    return 0;
}

// A person picks among the installed faces only.
bool face_installed(const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // copy writes no terminator; the zeroed LOGFONT and the LF_FACESIZE - 1 limit keep the last
    // character null.
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    // With a face name set, only that family is enumerated, so note_face runs only when the face
    // is installed.
    EnumFontFamiliesExW(screen, &wanted, note_face, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace

void Runner::print_seam_dialogs() {
    // Records read "uMessageBox<TAB>text<TAB>caption<TAB>flags"; the text may hold tabs.
    static const std::string box = "uMessageBox\t", colour = "uChooseColor\t",
                             font = "t_font_description::popup_dialog\t";
    // seam_seen_ carries over between commands, so each record is printed once; the count is read
    // once per call.
    for (size_t n = shared_seam_record_count(); seam_seen_ < n; ++seam_seen_) {
        std::string record = shared_seam_record(seam_seen_);
        if (record.compare(0, colour.size(), colour) == 0) {
            const std::vector<std::string> fields = record_fields(record);
            // The field is the colour the picker opened with; the answer is the next one queued by
            // answer-colour.
            out_("colour picker: " + rgb_text(fields.at(0)) + " -> " + next_picker_answer(colour_answers_));
            continue;
        }
        if (record.compare(0, font.size(), font) == 0) {
            const std::vector<std::string> fields = record_fields(record);
            out_("font picker: " + fields.at(0) + " " + fields.at(1) + " -> " + next_picker_answer(font_answers_));
            continue;
        }
        if (record.compare(0, box.size(), box) != 0) continue;
        record.erase(0, box.size());
        // Cut from the right: the last tab parts off the flags and the one before it the caption,
        // so tabs in the text survive. uMessageBox\tA\tB\tTitle\t0 prints "message box: Title:
        // A\tB". Records with fewer tabs are skipped.
        size_t flags_tab = record.rfind('\t');
        if (flags_tab == std::string::npos) continue;
        record.erase(flags_tab);
        size_t caption_tab = record.rfind('\t');
        if (caption_tab == std::string::npos) continue;
        out_("message box: " + record.substr(caption_tab + 1) + ": " + record.substr(0, caption_tab));
    }
}

std::string Runner::next_picker_answer(std::deque<std::string>& answers) {
    // The seam takes its answers in the order given, one per picker shown; none left cancels.
    if (answers.empty()) return "cancelled";
    std::string answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

void Runner::components_command(CommandWords& words) {
    words.finish();
    for (const LoadedComponent& c : components_.components()) {
        std::string line = c.file_name;
        std::string name, version;
        // Name and version are added only when component_version answers true; otherwise the line
        // is just the file name.
        if (component_version(c, name, version)) line += ": " + name + " " + version;
        out_(line);
    }
}

void Runner::seam_command(CommandWords& words) {
    const std::string what = words.take("seam command");
    if (what == "answer-file") {
        std::string path = words.rest("path or -");
        // The rest of the line is the path, so it may contain spaces; - passes no path.
        shared_seam_answer_file_dialog(path == "-" ? nullptr : path.c_str());
    } else if (what == "answer-box") {
        int button = int(parse_index(words.take("button id"), "button id"));
        words.finish();
        shared_seam_answer_message_box(button);
    } else if (what == "answer-colour") {
        const std::string colour = words.take("colour (RRGGBB) or -");
        words.finish();
        // The cancel is queued as an answer too, so later pairings stay in step with the pickers
        // shown.
        if (colour == "-") {
            shared_seam_answer_color(false, 0);
            colour_answers_.push_back("cancelled");
        } else {
            const COLORREF chosen = parse_rgb(colour);
            shared_seam_answer_color(true, chosen);
            colour_answers_.push_back(rgb_text(chosen));
        }
    } else if (what == "answer-font") {
        const std::string face = words.take("font face or -");
        if (face == "-") {
            words.finish();
            shared_seam_answer_font(false, nullptr);
            font_answers_.push_back("cancelled");
            return;
        }
        const int height = parse_font_height(words.take("font height"));
        words.finish();
        const std::wstring wide_face = widen(face);
        // Up to LF_FACESIZE - 1 UTF-16 units, leaving room for the terminator.
        if (wide_face.empty() || wide_face.size() >= LF_FACESIZE) throw CommandError("not a font face: " + face);
        if (!face_installed(wide_face)) throw CommandError("no font face " + face + " is installed");
        // As the font picker answers: a LOGFONT of that face and height, regular weight.
        LOGFONTW chosen{};
        chosen.lfHeight = height;
        chosen.lfWeight = FW_NORMAL;
        chosen.lfCharSet = DEFAULT_CHARSET;
        wide_face.copy(chosen.lfFaceName, LF_FACESIZE - 1);
        const t_font_description answer = t_font_description::g_from_logfont(chosen);
        shared_seam_answer_font(true, &answer);
        font_answers_.push_back(face + " " + std::to_string(height));
    } else if (what == "records") {
        words.finish();
        // Prints every record from the first, independent of seam_seen_.
        for (size_t i = 0, n = shared_seam_record_count(); i < n; ++i) out_(shared_seam_record(i));
    } else {
        throw CommandError("unknown seam command: " + what);
    }
}

}  // namespace orvex::app
