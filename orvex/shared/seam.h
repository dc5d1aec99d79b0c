#pragma once
// State of the test seam (see shared.h): the scripted answers, taken in the order given,
// and the record of calls.
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "orvex/shared/shared.h"

namespace orvex::shared {

struct SeamState {
    bool enabled = false;
    bool can_create_new = true;
    std::deque<int> message_box_answers;
    std::deque<std::optional<std::string>> file_answers;
    std::deque<std::pair<bool, DWORD>> color_answers;
    std::deque<std::pair<bool, std::optional<t_font_description>>> font_answers;
    std::deque<int> shell_answers;
    // A deque keeps the texts handed out by shared_seam_record in place while it grows.
    std::deque<std::string> records;

    void clear();
};

SeamState& seam();

// One record field: a text (null as "(null)"; tab, CR and LF written as \t, \r, \n so a
// record stays one line of tab-separated fields), a number, or preformatted text.
std::string record_field(const char* text);
std::string record_field(long long number);
std::string record_field(const std::string& formatted);

template <class... Fields>
void seam_record(const char* function, const Fields&... fields) {
    std::string line = function;
    ((line += '\t', line += record_field(fields)), ...);
    seam().records.push_back(std::move(line));
}

template <class T>
std::optional<T> take_answer(std::deque<T>& answers) {
    if (answers.empty()) return std::nullopt;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace orvex::shared
