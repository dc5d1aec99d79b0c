#pragma once
// Splits one runner command into words. A word is bare text up to the next blank, or a
// double-quoted text in which \" is a quote and \\ a backslash (for names with blanks).
// Commands whose last argument is free text (a query, a script, a path) take the rest of
// the line as it stands.
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvex::app {

// A bad command or argument; the runner prints it with the line number.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandWords {
public:
    explicit CommandWords(std::string_view line) : line_(line) {}

    bool at_end();
    // The next word; CommandError naming `what` when there is none.
    std::string take(const char* what);
    // The rest of the line without its surrounding blanks; CommandError when empty.
    std::string rest(const char* what);
    // The rest of the line, possibly empty.
    std::string rest_or_empty();
    // CommandError when anything is left.
    void finish();

private:
    void skip_blanks();

    std::string_view line_;
    size_t pos_ = 0;
};

// Whole-text conversions; CommandError on anything else.
uint32_t parse_index(const std::string& text, const char* what);
double parse_seconds(const std::string& text, const char* what);

}  // namespace orvex::app
