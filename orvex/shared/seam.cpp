/*
 * Holds the single seam state, formats the one-line call records and provides the C-style
 * functions that tests use to enable the seam, script answers and read the records.
 */
#include "orvex/shared/seam.h"

namespace orvex::shared {

void SeamState::clear() {
    // Clearing restores the guard answer to its default but leaves the enabled flag as it is.
    can_create_new = true;
    message_box_answers.clear();
    file_answers.clear();
    color_answers.clear();
    font_answers.clear();
    shell_answers.clear();
    records.clear();
}

SeamState& seam() {
    static SeamState state;
    return state;
}

std::string record_field(const char* text) {
    if (!text) return "(null)";
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += *p;
        }
    }
    return out;
}

std::string record_field(long long number) { return std::to_string(number); }

std::string record_field(const std::string& formatted) { return formatted; }

}  // namespace orvex::shared

using orvex::shared::seam;

void shared_seam_enable(bool enabled) { seam().enabled = enabled; }
bool shared_seam_enabled() { return seam().enabled; }
void shared_seam_reset() { seam().clear(); }
void shared_seam_answer_message_box(int button) { seam().message_box_answers.push_back(button); }

void shared_seam_answer_file_dialog(const char* path) {
    // A null path is kept as an empty optional, which uGetOpenFileName treats as a cancel.
    seam().file_answers.push_back(path ? std::optional<std::string>(path) : std::nullopt);
}

void shared_seam_answer_color(bool accepted, DWORD color) { seam().color_answers.emplace_back(accepted, color); }

void shared_seam_answer_font(bool accepted, const t_font_description* font) {
    // The font is copied here; with a null font, an acceptance keeps the caller's description.
    seam().font_answers.emplace_back(accepted, font ? std::optional<t_font_description>(*font) : std::nullopt);
}

void shared_seam_set_modal_guard(bool can_create_new) { seam().can_create_new = can_create_new; }
void shared_seam_answer_shell_execute(int result) { seam().shell_answers.push_back(result); }
size_t shared_seam_record_count() { return seam().records.size(); }

const char* shared_seam_record(size_t index) {
    const auto& records = seam().records;
    // Answers null past the end; a returned text stays valid until the next reset.
    return index < records.size() ? records[index].c_str() : nullptr;
}
