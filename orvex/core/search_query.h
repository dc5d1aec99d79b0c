#pragma once
// Search queries, parsed once and tested per track.
//
//   ALL                              every track
//   subject MISSING | PRESENT        whether the subject has a value
//   subject IS value                 the whole value, without regard to letter case
//   subject HAS value                the value contains it, without regard to letter case
//   subject GREATER n | LESS n | EQUAL n   the number at the start of the value against n
//   a AND b, a OR b, NOT a, ( ... )  NOT binds tightest, then AND, then OR
//
// Keywords are recognised only in upper case and only as whole words (between spaces,
// parentheses, and the start or end of the query), so "rock and roll" is plain text.
// A subject is a field name, read up to the next keyword (so "album artist IS x" works),
// with the field semantics of %name% except that a missing field has no value; or a
// double-quoted title-formatting script, whose output is always its value ("?" for a
// missing field, as when formatting) and which is PRESENT when the script found a field.
// A value is bare text up to the next keyword or parenthesis, without the spaces around it,
// or a double-quoted text in which \" is a double quote and \\ a backslash (any other
// backslash is kept); quoted text is read literally, keywords and parentheses included.
// A number is an optional sign, digits and an optional fraction; a value that does not start
// with a number matches none of GREATER, LESS and EQUAL.
// A query that does not parse throws exception_invalid_query naming the position (the
// 1-based byte offset in the query) and the problem.
//
// A parsed query is immutable: threads may test tracks with one query concurrently.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/metadb.h"
#include "orvex/core/titleformat_fields.h"

namespace orvex::core {

class Query {
public:
    static constexpr size_t max_nesting = 200;

    // Throws exception_invalid_query when `text` does not parse.
    explicit Query(std::string_view text);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // What a test of many tracks keeps from one track to the next: a buffer for computed
    // values and the answers of comparisons per stored value. The host's tracks share each
    // distinct value of a store, so equal pointers mean equal texts and one answer serves
    // every track with that value. Valid while the tracks it saw are alive: one pass over a
    // list that holds them.
    struct Pass {
        struct Answer {
            const void* node = nullptr;
            const char* value = nullptr;
            uint32_t at = 0;
            int32_t state = 0;
        };
        // The slot for the answer of test `node` on `value` (direct-mapped: a collision
        // only costs the comparison again).
        Answer& answer(const void* node, const char* value);

        std::string scratch;
        std::vector<Answer> answers;
        // Neighbouring tracks mostly share their values (an album's genre): the last answer
        // is tried before the table.
        Answer last;
    };

    // An index of the values of one script over the tracks of one list, kept from one test
    // of many tracks to the next: a pool run tests the same candidates with a query on its
    // group script once per group, and each later test finds its tracks here instead of
    // testing every candidate. Kept for one script and one list (the same tracks in the same
    // order) at a time, and built by the first such test. It is known by the addresses of
    // the tracks (and read from the stored texts of their fields), so it is forgotten when any
    // store of tracks goes: a new store may take the old one's addresses. Shared by the
    // filters of one manager.
    class ScriptValues {
    private:
        friend class Query;
        std::mutex lock;
        bool built = false;  // false while (re)building, so that a build cut short is not used
        std::string script;
        uint64_t generation = 0;
        std::vector<const metadb_handle*> tracks;
        // Per distinct value in lower case, its range in `positions`: the places in the list
        // of the tracks with that value, in list order.
        std::unordered_map<std::string, uint32_t> keys;
        std::vector<uint32_t> starts;  // per key, and one past the last
        std::vector<uint32_t> positions;
    };

    bool test(const TrackView& track) const;
    bool test(const TrackView& track, Pass& pass) const;
    // Sets out[i] for every track of `items` through `memory` when this query is one IS test
    // of a quoted script of plain text and fields and every track is the host's own; answers
    // false (nothing set) otherwise.
    bool test_many(const metadb_handle_list& items, bool* out, ScriptValues& memory) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

}  // namespace orvex::core
