#pragma once
// Splits one runner command into words. A word is bare text up to the next blank, or a
// double-quoted text in which \" is a quote and \\ a backslash (for names with blanks).
// Commands whose last argument is free text (a query, a script, a path) take the rest of
// the line as it stands.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/guid.h"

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
    // Text to type: a double-quoted word that ends the line keeps its leading and trailing
    // blanks ("" is the empty text); otherwise the rest of the line without its surrounding
    // blanks. CommandError when nothing is left.
    std::string typed_text(const char* what);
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
guid parse_guid(const std::string& text);
std::vector<uint8_t> parse_hex(const std::string& text);  // "0a1b..." two digits a byte
std::string hex(const std::vector<uint8_t>& bytes);       // lower-case, no separators

}  // namespace orvex::app
