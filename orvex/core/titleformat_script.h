#pragma once
// A compiled title-formatting script, evaluated per track.
//
// The language:
//   text        literal output
//   %name%      a field (titleformat_fields.h); a missing field outputs "?"
//   [...]       outputs its content only when a field inside it was found
//   '...'       literal text, so % [ ] $ , ( ) lose their meaning; '' is one quote, inside
//               quotes and out
//   $name(a,b)  a function; the arguments are scripts. $f() has no argument.
// Compilation fails on an unterminated %, ', [ or (, on a $name not followed by "(", and on
// sections and calls nested more than max_nesting deep. A "]" outside a section and "," or
// ")" outside a call are plain text.
//
// Every value carries a flag, "found" (true): a field found, a section or function whose
// content was found, a true condition. Plain text is not found. Conditions test this flag.
// The functions (names are case-insensitive; n means the leading integer of a text):
//   $if(c,then[,else])       then when c is true, else else (or nothing); found when c
//                            is true or the branch taken found a field
//   $if2(a,else)             a when a is true, else else
//   $ifequal(n1,n2,then,else)   then when n1 = n2, else else
//   $ifgreater(n1,n2,then,else) then when n1 > n2, else else
//   $num(n,len)              n in decimal, zero-padded to len digits (len capped at 1000)
//   $lower(s) $upper(s)      letter case
//   $left(s,n) $right(s,n)   the first / last n characters
//   $len(s)                  the number of characters
//   $add $sub $mul $div      integer arithmetic over two or more arguments, left to right;
//                            dividing by 0 leaves the running value as it is
//   $mod(a,b,...)            remainder; a remainder by 0 is 0
//   $and(a,...) $or(a,...) $not(a)   logic on the found flags
//   $strcmp(a,b) $stricmp(a,b)       texts equal, with / without regard to letter case
// Arithmetic wraps around on 64-bit overflow and is found when any argument was found.
// $num, $lower, $upper, $left, $right and $len keep their first argument's flag. The logical
// functions and the comparisons output "1" when true and nothing when false.
// An unknown function outputs "[UNKNOWN FUNCTION]"; a known one with the wrong number of
// arguments outputs "[INVALID $name SYNTAX]". Neither is found.
//
// A hook, when given, is asked first for every field (by its name as written) and every
// function call (with its arguments evaluated on request); what it declines is built in.
//
// A compiled script is immutable: threads may evaluate one script concurrently.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/titleformat.h"
#include "orvex/core/titleformat_fields.h"

namespace orvex::core {

struct ScriptError {
    size_t position = 0;  // byte offset in the script text
    std::string message;
};

class Script {
public:
    static constexpr size_t max_nesting = 100;

    // The compiled script, or null with `error` set when `text` is not a valid script.
    static std::unique_ptr<Script> compile(std::string_view text, ScriptError& error);

    // Appends the script's value for `track` to `out`; answers whether it found a field.
    bool evaluate(const TrackView& track, titleformat_hook* hook, std::string& out) const;

    // The field when the script is exactly one %field% (lets callers skip evaluation).
    const FieldRef* single_field() const;

    // A piece of a script made only of plain text and fields: the text, or the field.
    struct Piece {
        std::string_view text;
        const FieldRef* field = nullptr;
    };
    // The pieces in order when the script has no section and no function call (so its value
    // is the pieces' values joined, a missing field giving "?"); false otherwise.
    bool flat_pieces(std::vector<Piece>& out) const;

    struct Node;
    using Sequence = std::vector<Node>;

    Script();
    ~Script();

private:
    std::unique_ptr<Sequence> root_;
};

}  // namespace orvex::core
