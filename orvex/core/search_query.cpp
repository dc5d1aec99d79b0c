#include "orvex/core/search_query.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "host/exceptions.h"
#include "orvex/core/titleformat_script.h"
#include "orvex/core/titleformat_text.h"
#include "orvex/core/track.h"

namespace orvex::core {

struct Query::Node {
    enum class Op : uint8_t { all, all_of, any_of, negate, missing, present, is, has, greater, less, equal };
    Op op = Op::all;
    std::vector<Node> children;  // all_of, any_of, negate

    // The subject of a test: a field, or a script (whose single field, if that is all it
    // is, is read directly).
    FieldRef field;
    std::unique_ptr<Script> script;
    std::string script_text;
    bool script_is_field = false;
    // is on a script of plain text and fields (a single field too): its pieces. Such a test
    // of a long list can be answered from an index of the list's values.
    std::vector<Script::Piece> pieces;
    bool indexed = false;
    // is on a flat script of more than a single field: compared piece by piece without
    // joining them.
    bool flat = false;

    std::string folded;  // is, has: the value in lower case
    double number = 0;   // greater, less, equal
    // indexed, and every field is stored: the value follows from the fields' texts.
    bool stored_pieces = false;
};

namespace {

using Node = Query::Node;
using Op = Node::Op;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_break(char c) { return is_space(c) || c == '(' || c == ')'; }

enum class Keyword { none, all, and_, or_, not_, missing, present, is, has, greater, less, equal };

Keyword keyword_of(std::string_view word) {
    static constexpr struct {
        std::string_view text;
        Keyword keyword;
    } keywords[] = {
        {"ALL", Keyword::all},         {"AND", Keyword::and_},        {"OR", Keyword::or_},      {"NOT", Keyword::not_},
        {"MISSING", Keyword::missing}, {"PRESENT", Keyword::present}, {"IS", Keyword::is},       {"HAS", Keyword::has},
        {"GREATER", Keyword::greater}, {"LESS", Keyword::less},       {"EQUAL", Keyword::equal},
    };
    for (const auto& k : keywords) {
        if (k.text == word) return k.keyword;
    }
    return Keyword::none;
}

std::string quote_for_message(std::string_view text) {
    constexpr size_t shown = 40;
    std::string out = "\"";
    out.append(text.substr(0, shown));
    if (text.size() > shown) out.append("...");
    out.push_back('"');
    return out;
}

// Stored metadata fields, whose values are the store's shared texts: at most four of them.
constexpr size_t max_stored_pieces = 4;

bool stored_fields_only(const std::vector<Script::Piece>& pieces) {
    size_t fields = 0;
    for (const auto& piece : pieces) {
        if (!piece.field) continue;
        if (piece.field->kind != FieldKind::meta && piece.field->kind != FieldKind::album_artist) return false;
        ++fields;
    }
    return fields <= max_stored_pieces;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Node parse() {
        skip_space();
        if (pos_ == text_.size()) fail(pos_, "the query is empty");
        Node root = disjunction(0);
        skip_space();
        if (pos_ < text_.size()) {
            if (text_[pos_] == ')') fail(pos_, "\")\" without a matching \"(\"");
            fail(pos_, "expected AND, OR or the end of the query, found " + quote_for_message(word_at(pos_)));
        }
        return root;
    }

private:
    [[noreturn]] void fail(size_t at, const std::string& what) const {
        throw exception_invalid_query("Invalid query at position " + std::to_string(at + 1) + ": " + what);
    }

    void skip_space() {
        while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
    }

    // The word at `at` (no spaces skipped): up to a space or parenthesis.
    std::string_view word_at(size_t at) const {
        size_t end = at;
        while (end < text_.size() && !is_break(text_[end])) ++end;
        if (end == at && at < text_.size()) ++end;  // a lone parenthesis
        return text_.substr(at, end - at);
    }

    Keyword peek_keyword() {
        skip_space();
        if (pos_ >= text_.size()) return Keyword::none;
        return keyword_of(word_at(pos_));
    }

    void take_keyword() { pos_ += word_at(pos_).size(); }

    Node join(Op op, Node first, std::vector<Node>& rest) {
        if (rest.empty()) return first;
        Node n;
        n.op = op;
        n.children.reserve(rest.size() + 1);
        n.children.push_back(std::move(first));
        for (Node& r : rest) n.children.push_back(std::move(r));
        return n;
    }

    Node disjunction(size_t depth) {
        Node first = conjunction(depth);
        std::vector<Node> rest;
        while (peek_keyword() == Keyword::or_) {
            take_keyword();
            rest.push_back(conjunction(depth));
        }
        return join(Op::any_of, std::move(first), rest);
    }

    Node conjunction(size_t depth) {
        Node first = negation(depth);
        std::vector<Node> rest;
        while (peek_keyword() == Keyword::and_) {
            take_keyword();
            rest.push_back(negation(depth));
        }
        return join(Op::all_of, std::move(first), rest);
    }

    Node negation(size_t depth) {
        if (depth >= Query::max_nesting) fail(pos_, "the query is nested too deeply");
        if (peek_keyword() == Keyword::not_) {
            take_keyword();
            Node n;
            n.op = Op::negate;
            n.children.push_back(negation(depth + 1));
            return n;
        }
        return primary(depth);
    }

    Node primary(size_t depth) {
        skip_space();
        if (pos_ == text_.size()) fail(pos_, "the query ends where a test was expected");
        char c = text_[pos_];
        if (c == '(') {
            size_t open = pos_++;
            Node inner = disjunction(depth + 1);
            skip_space();
            if (pos_ == text_.size() || text_[pos_] != ')') fail(open, "\"(\" without a matching \")\"");
            ++pos_;
            return inner;
        }
        if (c == ')') fail(pos_, "expected a test before \")\"");
        Keyword k = keyword_of(word_at(pos_));
        if (k == Keyword::all) {
            take_keyword();
            return Node{};
        }
        if (k != Keyword::none)
            fail(pos_, "expected a field name or a quoted script before " + quote_for_message(word_at(pos_)));
        return test();
    }

    Node test() {
        Node n;
        size_t subject_at = pos_;
        std::string subject;
        if (text_[pos_] == '"') {
            subject = quoted();
            ScriptError error;
            n.script = Script::compile(subject, error);
            n.script_text = subject;
            if (!n.script)
                fail(subject_at, "the script " + quote_for_message(subject) + " does not compile (" + error.message +
                                     " at offset " + std::to_string(error.position) + ")");
            if (const FieldRef* f = n.script->single_field()) {
                n.field = *f;
                n.script_is_field = true;
            }
        } else {
            subject = bare();
            n.field = FieldRef::resolve(subject);
        }
        Keyword k = peek_keyword();
        switch (k) {
            case Keyword::missing: n.op = Op::missing; break;
            case Keyword::present: n.op = Op::present; break;
            case Keyword::is: n.op = Op::is; break;
            case Keyword::has: n.op = Op::has; break;
            case Keyword::greater: n.op = Op::greater; break;
            case Keyword::less: n.op = Op::less; break;
            case Keyword::equal: n.op = Op::equal; break;
            default:
                fail(pos_,
                     "expected IS, HAS, GREATER, LESS, EQUAL, MISSING or PRESENT after " + quote_for_message(subject));
        }
        std::string_view op_word = word_at(pos_);
        take_keyword();
        if (n.op == Op::missing || n.op == Op::present) return n;

        skip_space();
        size_t value_at = pos_;
        std::string value;
        if (pos_ < text_.size() && text_[pos_] == '"') {
            value = quoted();
        } else {
            value = bare();
            if (value.empty()) fail(value_at, "expected a value after " + std::string(op_word));
        }
        if (n.op == Op::is || n.op == Op::has) {
            n.folded = to_lower(value);
            if (n.op == Op::is && n.script) n.indexed = n.script->flat_pieces(n.pieces);
            n.flat = n.indexed && !n.script_is_field;
            n.stored_pieces = n.indexed && stored_fields_only(n.pieces);
        } else if (!whole_number(value, n.number)) {
            fail(value_at, "expected a number after " + std::string(op_word) + ", found " + quote_for_message(value));
        }
        return n;
    }

    // Bare text: whole words up to a keyword, a parenthesis or the end; spaces inside kept.
    std::string bare() {
        skip_space();
        size_t start = pos_, end = pos_;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '(' || c == ')') break;
            if (is_space(c)) {
                ++pos_;
                continue;
            }
            std::string_view w = word_at(pos_);
            if (keyword_of(w) != Keyword::none) break;
            pos_ += w.size();
            end = pos_;
        }
        pos_ = end;
        return std::string(text_.substr(start, end - start));
    }

    // A double-quoted text at pos_, with \" and \\ unescaped.
    std::string quoted() {
        size_t open = pos_++;
        std::string out;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return out;
            if (c == '\\' && pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\\')) c = text_[pos_++];
            out.push_back(c);
        }
        fail(open, "the quoted text has no closing quote");
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// The value a test compares. False when there is none (a missing field); `found` tells
// PRESENT from MISSING.
bool subject_value(const Node& n, const TrackView& track, std::string& scratch, std::string_view& value, bool& found) {
    if (n.script && !n.script_is_field) {
        found = n.script->evaluate(track, nullptr, scratch);
        value = scratch;
        return true;
    }
    found = field_value(n.field, track, scratch, value);
    if (found) return true;
    if (!n.script_is_field) return false;
    value = "?";
    return true;
}

// The stored text of a field that reads stored metadata alone, so that its pointer
// identifies its text; null for computed fields, missing fields and other hosts' tracks.
const char* stored_value(const FieldRef& field, const TrackView& track) {
    if (!track.stored() || (field.kind != FieldKind::meta && field.kind != FieldKind::album_artist)) return nullptr;
    const char* v = track.meta(field.id);
    if (!v && field.fallback != no_field) v = track.meta(field.fallback);
    return v;
}

enum : int32_t { mismatch = -1, undecided = -2, matched = 1 };

// Matches one piece of a flat script's value against the folded text from `at`.
int32_t match_piece(std::string_view value, const std::string& folded, size_t& at) {
    if (ends_inside_character(value)) return undecided;
    return consume_folded(value, folded, at) ? matched : mismatch;
}

// `is` for a flat script: each piece matched in turn, stopping at the first difference, so
// most tracks are told apart by their first field, whose answer the pass remembers per
// value. Answers undecided when a piece ends inside a character; the joined value decides.
int32_t flat_equals(const Node& n, const TrackView& track, Query::Pass* pass, std::string& scratch) {
    size_t at = 0;
    size_t first = 0;
    if (pass && !n.pieces.empty() && n.pieces[0].field) {
        if (const char* v = stored_value(*n.pieces[0].field, track)) {
            auto& answer = pass->answer(&n, v);
            if (answer.node != &n || answer.value != v) {
                size_t end = 0;
                answer = {&n, v, 0, match_piece(v, n.folded, end)};
                answer.at = uint32_t(end);
            }
            if (answer.state != matched) return answer.state;
            at = answer.at;
            first = 1;
        }
    }
    for (size_t i = first; i < n.pieces.size(); ++i) {
        const Script::Piece& piece = n.pieces[i];
        std::string_view value = piece.text;
        if (piece.field && !field_value(*piece.field, track, scratch, value)) value = "?";
        const int32_t state = match_piece(value, n.folded, at);
        if (state != matched) return state;
    }
    return at == n.folded.size() ? matched : mismatch;
}

bool compare(const Node& n, const TrackView& track, std::string& scratch) {
    std::string_view value;
    bool found = false;
    bool has_value = subject_value(n, track, scratch, value, found);
    double number = 0;
    switch (n.op) {
        case Op::missing: return !found;
        case Op::present: return found;
        case Op::is: return has_value && equals_folded(value, n.folded);
        case Op::has: return has_value && contains_folded(value, n.folded);
        case Op::greater: return has_value && leading_number(value, number) && number > n.number;
        case Op::less: return has_value && leading_number(value, number) && number < n.number;
        case Op::equal: return has_value && leading_number(value, number) && number == n.number;
        default: return false;
    }
}

bool run(const Node& n, const TrackView& track, Query::Pass* pass, std::string& scratch) {
    switch (n.op) {
        case Op::all: return true;
        case Op::all_of:
            for (const Node& c : n.children)
                if (!run(c, track, pass, scratch)) return false;
            return true;
        case Op::any_of:
            for (const Node& c : n.children)
                if (run(c, track, pass, scratch)) return true;
            return false;
        case Op::negate: return !run(n.children[0], track, pass, scratch);
        default: break;
    }
    // A test is done with the scratch buffer before the next one begins.
    scratch.clear();
    if (n.flat) {
        const int32_t state = flat_equals(n, track, pass, scratch);
        if (state != undecided) return state == matched;
        scratch.clear();
    }
    // A field's IS and HAS answers depend on its stored text alone.
    if (pass && (n.op == Op::is || n.op == Op::has) && (!n.script || n.script_is_field)) {
        if (const char* v = stored_value(n.field, track)) {
            if (pass->last.node == &n && pass->last.value == v) return pass->last.state == matched;
            auto& answer = pass->answer(&n, v);
            if (answer.node != &n || answer.value != v)
                answer = {&n, v, 0, compare(n, track, scratch) ? matched : mismatch};
            pass->last = answer;
            return answer.state == matched;
        }
    }
    return compare(n, track, scratch);
}

}  // namespace

Query::Query(std::string_view text) : root_(std::make_unique<Node>(Parser(text).parse())) {}

Query::~Query() = default;

Query::Pass::Answer& Query::Pass::answer(const void* node, const char* value) {
    constexpr unsigned bits = 15;
    if (answers.empty()) answers.resize(size_t(1) << bits);
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(value)) ^ uint64_t(reinterpret_cast<uintptr_t>(node))
                                                                            << 17;
    return answers[size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits))];
}

bool Query::test(const TrackView& track) const {
    std::string scratch;
    return run(*root_, track, nullptr, scratch);
}

bool Query::test(const TrackView& track, Pass& pass) const { return run(*root_, track, &pass, pass.scratch); }

namespace {

// The stored texts of a track's fields in a flat script: equal keys give equal values.
struct ValueKey {
    std::array<const char*, max_stored_pieces> texts{};
    friend bool operator==(const ValueKey&, const ValueKey&) = default;
};

struct ValueKeyHash {
    size_t operator()(const ValueKey& k) const {
        uint64_t h = 0;
        for (const char* t : k.texts) h = (h ^ uint64_t(reinterpret_cast<uintptr_t>(t))) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ h >> 29);
    }
};

bool same_tracks(const std::vector<const metadb_handle*>& kept, const metadb_handle_list& items) {
    return kept.size() == items.get_count() &&
           (kept.empty() || std::memcmp(kept.data(), items.data(), kept.size() * sizeof kept[0]) == 0);
}

// The key in `keys` (a distinct value in lower case) of every track of `items`, all of
// them the host's own.
std::vector<uint32_t> value_keys(const Node& n, const metadb_handle_list& items,
                                 std::unordered_map<std::string, uint32_t>& keys) {
    std::vector<uint32_t> out;
    out.reserve(items.get_count());
    std::string value;
    const auto evaluate = [&](const TrackView& track) {
        value.clear();
        n.script->evaluate(track, nullptr, value);
    };
    const auto key_of_value = [&] { return keys.emplace(to_lower(value), uint32_t(keys.size())).first->second; };
    // Neighbours mostly share their value (an album's tracks): the last one is tried first.
    uint32_t last_key = UINT32_MAX;
    if (n.stored_pieces) {
        // Tracks whose fields have the same stored texts have the same value, formatted once.
        std::unordered_map<ValueKey, uint32_t, ValueKeyHash> known;
        ValueKey last;
        for (const metadb_handle* item : items) {
            const TrackView track(*Track::of(item));
            ValueKey texts;
            size_t k = 0;
            for (const auto& piece : n.pieces)
                if (piece.field) texts.texts[k++] = stored_value(*piece.field, track);
            if (last_key == UINT32_MAX || !(texts == last)) {
                auto [it, added] = known.emplace(texts, 0);
                if (added) {
                    evaluate(track);
                    it->second = key_of_value();
                }
                last = texts;
                last_key = it->second;
            }
            out.push_back(last_key);
        }
        return out;
    }
    std::string previous;
    for (const metadb_handle* item : items) {
        evaluate(TrackView(*Track::of(item)));
        if (last_key == UINT32_MAX || value != previous) {
            last_key = key_of_value();
            previous.swap(value);
        }
        out.push_back(last_key);
    }
    return out;
}

}  // namespace

bool Query::test_many(const metadb_handle_list& items, bool* out, ScriptValues& memory) const {
    const Node& n = *root_;
    if (n.op != Op::is || !n.indexed) return false;
    const std::string& script = n.script_text;
    std::lock_guard guard(memory.lock);
    if (!memory.built || memory.script != script || memory.generation != TrackStore::generation() ||
        !same_tracks(memory.tracks, items)) {
        for (const metadb_handle* item : items)
            if (!Track::of(item)) return false;
        memory.built = false;
        memory.keys.clear();
        const std::vector<uint32_t> keys = value_keys(n, items, memory.keys);
        // The positions ordered by key, each key's in list order.
        memory.starts.assign(memory.keys.size() + 1, 0);
        for (uint32_t k : keys) ++memory.starts[k + 1];
        for (size_t k = 1; k < memory.starts.size(); ++k) memory.starts[k] += memory.starts[k - 1];
        std::vector<uint32_t> next(memory.starts.begin(), memory.starts.end() - 1);
        memory.positions.resize(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) memory.positions[next[keys[i]]++] = uint32_t(i);
        memory.tracks.assign(items.begin(), items.end());
        memory.script = script;
        memory.generation = TrackStore::generation();
        memory.built = true;
    }
    std::fill_n(out, items.get_count(), false);
    const auto found = memory.keys.find(n.folded);
    if (found == memory.keys.end()) return true;
    const uint32_t key = found->second;
    for (uint32_t i = memory.starts[key]; i < memory.starts[key + 1]; ++i) out[memory.positions[i]] = true;
    return true;
}

}  // namespace orvex::core
