/*
 * Implements the built-in title-formatting functions. Each function gets its arguments through
 * FunctionArgs, which evaluates them on request, appends its text to out, and answers whether the
 * result counts as found. find_builtin looks a name up in a table that gives each function its
 * minimum and maximum argument count, where any stands for no maximum. Numeric functions read the
 * leading integer of each argument, and truth-valued functions write "1" for true and nothing for
 * false.
 */
#include "orvex/core/titleformat_functions.h"

#include <cstdint>
#include <limits>

#include "orvex/core/titleformat_text.h"

namespace orvex::core {

namespace {

constexpr size_t any = std::numeric_limits<size_t>::max();
// Caps the zero padding of num, so a huge width argument cannot build a huge string.
constexpr int64_t max_padding = 1000;

struct Arg {
    std::string text;
    bool found = false;
};

// Evaluates argument i into a fresh string; found tells whether that argument itself was found.
Arg take(FunctionArgs& args, size_t i) {
    Arg a;
    a.found = args.eval(i, a.text);
    return a;
}

// found accumulates with OR across calls, so a fold is found if any of its arguments was. The
// leading integer of the text is used even when the argument was not found.
int64_t integer(FunctionArgs& args, size_t i, bool& found) {
    Arg a = take(args, i);
    found = found || a.found;
    return leading_integer(a.text);
}

bool truth(std::string& out, bool value) {
    if (value) out.push_back('1');
    return value;
}

bool fn_if(FunctionArgs& args, std::string& out) {
    std::string condition;
    // The condition is evaluated into a throwaway string, only for its found flag.
    if (args.eval(0, condition)) {
        // The then-branch's own flag is ignored, so a true condition always makes the result
        // found.
        args.eval(1, out);
        return true;
    }
    // A false condition with no else-argument gives no text and answers not found.
    return args.count() > 2 && args.eval(2, out);
}

bool fn_if2(FunctionArgs& args, std::string& out) {
    size_t mark = out.size();
    if (args.eval(0, out)) return true;
    // Drops whatever the not-found first argument appended before the second one is tried.
    out.resize(mark);
    return args.eval(1, out);
}

template <bool Greater>
bool fn_compare_branch(FunctionArgs& args, std::string& out) {
    // The found flags of the compared values are ignored; only the chosen branch decides the
    // result.
    bool unused = false;
    int64_t a = integer(args, 0, unused);
    int64_t b = integer(args, 1, unused);
    bool yes = Greater ? a > b : a == b;
    return args.eval(yes ? 2 : 3, out);
}

bool fn_num(FunctionArgs& args, std::string& out) {
    bool found = false;
    int64_t value = integer(args, 0, found);
    bool unused = false;
    int64_t width = integer(args, 1, unused);
    // A negative width pads nothing, because the loop below then does not run.
    if (width > max_padding) width = max_padding;
    std::string digits;
    append_integer(digits, value);
    bool negative = value < 0;
    if (negative) out.push_back('-');
    // Zeros go between the sign and the digits. For num(-5,3), digits is "-5" and have is 1, so
    // two zeros are added, giving "-005".
    int64_t have = static_cast<int64_t>(digits.size()) - (negative ? 1 : 0);
    for (int64_t i = have; i < width; ++i) out.push_back('0');
    out.append(digits, negative ? 1 : 0, std::string::npos);
    // Only the value argument decides whether the result is found, not the width.
    return found;
}

bool fn_lower(FunctionArgs& args, std::string& out) {
    Arg a = take(args, 0);
    append_lower(out, a.text);
    return a.found;
}

bool fn_upper(FunctionArgs& args, std::string& out) {
    Arg a = take(args, 0);
    append_upper(out, a.text);
    return a.found;
}

size_t char_argument(FunctionArgs& args, size_t i) {
    bool unused = false;
    int64_t n = integer(args, i, unused);
    // Negative counts clamp to zero.
    return n < 0 ? 0 : static_cast<size_t>(n);
}

bool fn_left(FunctionArgs& args, std::string& out) {
    Arg a = take(args, 0);
    size_t n = char_argument(args, 1);
    // The count is in characters, and char_prefix_bytes turns it into the byte length that is
    // appended.
    out.append(a.text, 0, char_prefix_bytes(a.text, n));
    return a.found;
}

bool fn_right(FunctionArgs& args, std::string& out) {
    Arg a = take(args, 0);
    size_t n = char_argument(args, 1);
    size_t total = char_count(a.text);
    // Example: for "abcdef" with n 2, four characters are skipped and "ef" is written; an n beyond
    // the length writes the whole text.
    size_t skip = total > n ? total - n : 0;
    out.append(a.text, char_prefix_bytes(a.text, skip), std::string::npos);
    return a.found;
}

bool fn_len(FunctionArgs& args, std::string& out) {
    Arg a = take(args, 0);
    append_integer(out, static_cast<int64_t>(char_count(a.text)));
    return a.found;
}

// Left fold over the arguments in wrap-around 64-bit arithmetic.
template <class Step>
bool fold(FunctionArgs& args, std::string& out, Step step) {
    bool found = false;
    int64_t value = integer(args, 0, found);
    // Later arguments fold from the left: sub(10,3,2) is (10-3)-2, which is 5.
    for (size_t i = 1; i < args.count(); ++i) value = step(value, integer(args, i, found));
    append_integer(out, value);
    return found;
}

int64_t wrap(uint64_t v) { return static_cast<int64_t>(v); }

bool fn_add(FunctionArgs& args, std::string& out) {
    // Arithmetic in uint64_t wraps, where signed overflow would be undefined.
    return fold(args, out, [](int64_t a, int64_t b) { return wrap(uint64_t(a) + uint64_t(b)); });
}

bool fn_sub(FunctionArgs& args, std::string& out) {
    return fold(args, out, [](int64_t a, int64_t b) { return wrap(uint64_t(a) - uint64_t(b)); });
}

bool fn_mul(FunctionArgs& args, std::string& out) {
    return fold(args, out, [](int64_t a, int64_t b) { return wrap(uint64_t(a) * uint64_t(b)); });
}

bool overflowing_division(int64_t a, int64_t b) { return a == std::numeric_limits<int64_t>::min() && b == -1; }

bool fn_div(FunctionArgs& args, std::string& out) {
    return fold(args, out, [](int64_t a, int64_t b) {
        // A zero divisor leaves the running value unchanged, and so does INT64_MIN / -1, whose
        // quotient does not fit in int64_t.
        if (b == 0) return a;
        return overflowing_division(a, b) ? a : a / b;
    });
}

bool fn_mod(FunctionArgs& args, std::string& out) {
    return fold(args, out, [](int64_t a, int64_t b) -> int64_t {
        // Unlike div, both cases give 0 here.
        if (b == 0 || overflowing_division(a, b)) return 0;
        return a % b;
    });
}

bool fn_and(FunctionArgs& args, std::string& out) {
    std::string scratch;
    bool all = true;
    // The loop stops at the first argument that is not found, so the arguments after it are never
    // evaluated.
    for (size_t i = 0; i < args.count() && all; ++i) all = args.eval(i, scratch);
    return truth(out, all);
}

bool fn_or(FunctionArgs& args, std::string& out) {
    std::string scratch;
    bool one = false;
    // The loop stops at the first found argument, so the arguments after it are never evaluated.
    for (size_t i = 0; i < args.count() && !one; ++i) one = args.eval(i, scratch);
    return truth(out, one);
}

bool fn_not(FunctionArgs& args, std::string& out) {
    std::string scratch;
    return truth(out, !args.eval(0, scratch));
}

bool fn_strcmp(FunctionArgs& args, std::string& out) {
    Arg a = take(args, 0);
    Arg b = take(args, 1);
    // Only the texts are compared, case-sensitively, and whether the arguments were found does not
    // count.
    return truth(out, a.text == b.text);
}

bool fn_stricmp(FunctionArgs& args, std::string& out) {
    Arg a = take(args, 0);
    Arg b = take(args, 1);
    return truth(out, equals_folded(a.text, to_lower(b.text)));
}

// Each entry holds the name, the minimum and maximum argument counts, and the function.
constexpr Builtin builtins[] = {
    {"if", 2, 3, fn_if},
    {"if2", 2, 2, fn_if2},
    {"ifequal", 4, 4, fn_compare_branch<false>},
    {"ifgreater", 4, 4, fn_compare_branch<true>},
    {"num", 2, 2, fn_num},
    {"lower", 1, 1, fn_lower},
    {"upper", 1, 1, fn_upper},
    {"left", 2, 2, fn_left},
    {"right", 2, 2, fn_right},
    {"len", 1, 1, fn_len},
    {"add", 2, any, fn_add},
    {"sub", 2, any, fn_sub},
    {"mul", 2, any, fn_mul},
    {"div", 2, any, fn_div},
    {"mod", 2, any, fn_mod},
    {"and", 1, any, fn_and},
    {"or", 1, any, fn_or},
    {"not", 1, 1, fn_not},
    {"strcmp", 2, 2, fn_strcmp},
    {"stricmp", 2, 2, fn_stricmp},
};

}  // namespace

const Builtin* find_builtin(std::string_view name) {
    // The table holds lowercase names, so lowering the input makes the lookup case-insensitive;
    // the search is linear over the table.
    std::string lower = to_lower(name);
    for (const Builtin& b : builtins) {
        if (b.name == lower) return &b;
    }
    return nullptr;
}

}  // namespace orvex::core
