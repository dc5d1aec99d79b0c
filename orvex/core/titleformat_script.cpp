/*
 * Compiles title-formatting text into a tree of nodes and evaluates that tree for a track. Parser
 * walks the text once with one cursor, building each Sequence by recursion: a section or call
 * parses its inner sequences in a context that says which character ends them, and the first
 * failure is kept in one ScriptError that parse_all hands back. Evaluator walks the tree,
 * appending to one output string and passing the found flag upward; a section cuts the output back
 * to a mark when nothing inside it was found. When a hook is given, HookOut and CachedArgs let it
 * answer a field or call first, and anything it wrote is undone when it declines.
 */
#include "orvex/core/titleformat_script.h"

#include <optional>

#include "orvex/core/titleformat_functions.h"

namespace orvex::core {

// One element of a sequence; which members matter depends on kind: text uses only text; field uses
// text and field; section uses only parts[0]; call uses text, builtin (null when no built-in has
// that name) and one Sequence per argument.
struct Script::Node {
    enum class Kind : uint8_t { text, field, section, call };
    Kind kind = Kind::text;
    std::string text;  // literal text, or the field or function name as written
    FieldRef field;
    const Builtin* builtin = nullptr;
    std::vector<Sequence> parts;  // a section's content; a call's arguments
};

namespace {

using Node = Script::Node;
using Sequence = Script::Sequence;

// Only ASCII letters, digits and underscore, so any byte of a multi-byte UTF-8 character ends a
// function name.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// What ends the sequence being parsed.
enum class Context { top, section, argument };

// Holds the text, the cursor pos_ and the first error; compile builds a fresh Parser for each
// script.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The top context stops only at the end of the text, so a stray ']', ',' or ')' there becomes
    // plain text; error is written only on failure.
    std::optional<Sequence> parse_all(ScriptError& error) {
        Sequence root;
        if (!sequence(root, Context::top, 0)) {
            error = error_;
            return std::nullopt;
        }
        return root;
    }

private:
    // Answers false so that callers can write return fail(...); outer callers check error_.message
    // before calling it, so the innermost error is the one kept.
    bool fail(size_t at, std::string message) {
        error_.position = at;
        error_.message = std::move(message);
        return false;
    }

    // Joins consecutive text into one node, so a run of plain characters or 'a''b' gives a single
    // text node and flat_pieces a single piece.
    static void add_text(Sequence& seq, std::string_view text) {
        if (text.empty()) return;
        if (seq.empty() || seq.back().kind != Node::Kind::text) {
            seq.emplace_back();
            seq.back().kind = Node::Kind::text;
        }
        seq.back().text.append(text);
    }

    // Parses until the end of the context; pos_ then rests on the terminating character.
    bool sequence(Sequence& seq, Context context, size_t depth) {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // A terminator counts only in its own context: inside a section ',' and ')' are text,
            // and inside an argument ']' is text.
            if (context == Context::section && c == ']') return true;
            if (context == Context::argument && (c == ',' || c == ')')) return true;
            bool ok = true;
            switch (c) {
                case '%': ok = field(seq); break;
                case '[': ok = section(seq, depth); break;
                case '\'': ok = quoted(seq); break;
                case '$': ok = call(seq, depth); break;
                // Any other character is copied one byte at a time; add_text joins the bytes, so a
                // multi-byte character is never split across nodes.
                default: add_text(seq, text_.substr(pos_++, 1)); break;
            }
            if (!ok) return false;
        }
        // Running out of text is success only at top level; for a section or argument it means the
        // closing character is missing, and the caller reports it.
        return context == Context::top;
    }

    bool field(Sequence& seq) {
        size_t start = pos_;
        // The name runs to the very next '%', with no character special inside it: '%%' is a field
        // with an empty name and '%a[b%' is the field "a[b".
        size_t end = text_.find('%', start + 1);
        if (end == std::string_view::npos) return fail(start, "unterminated %");
        Node n;
        n.kind = Node::Kind::field;
        n.text = text_.substr(start + 1, end - start - 1);
        // Resolved once at compile time; the name text is kept as written because the hook is
        // asked by that name.
        n.field = FieldRef::resolve(n.text);
        seq.push_back(std::move(n));
        pos_ = end + 1;
        return true;
    }

    bool section(Sequence& seq, size_t depth) {
        size_t start = pos_++;
        // depth counts enclosing sections and calls: the top sequence is depth 0, so 100 nested
        // levels parse and the 101st fails, at the position of its '['.
        if (depth >= Script::max_nesting) return fail(start, "nested too deeply");
        Node n;
        n.kind = Node::Kind::section;
        n.parts.emplace_back();
        if (!sequence(n.parts.back(), Context::section, depth + 1)) {
            // A failure deeper inside has already set a more precise error; only a sequence that
            // ran out of text leaves the message empty.
            if (error_.message.empty()) fail(start, "unterminated [");
            return false;
        }
        ++pos_;  // the ']'
        seq.push_back(std::move(n));
        return true;
    }

    bool quoted(Sequence& seq) {
        size_t start = pos_;
        // Two quotes together are one literal quote, so it''s gives it's.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            add_text(seq, "'");
            pos_ += 2;
            return true;
        }
        std::string literal;
        // Inside quotes a doubled quote is one quote and a single quote closes the run, so 'a''b'
        // gives a'b.
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] != '\'') {
                literal.push_back(text_[pos_]);
                continue;
            }
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                literal.push_back('\'');
                ++pos_;
                continue;
            }
            ++pos_;
            add_text(seq, literal);
            return true;
        }
        return fail(start, "unterminated '");
    }

    bool call(Sequence& seq, size_t depth) {
        size_t start = pos_++;
        size_t name_end = pos_;
        while (name_end < text_.size() && is_name_char(text_[name_end])) ++name_end;
        // The name must be non-empty and followed at once by '(': "$ (", "$f" at the end of text
        // and "$f x" all fail here.
        if (name_end == pos_ || name_end == text_.size() || text_[name_end] != '(')
            return fail(start, "$ must be followed by a function name and (");
        // Checked after the name, so a malformed name is reported before excessive nesting.
        if (depth >= Script::max_nesting) return fail(start, "nested too deeply");
        Node n;
        n.kind = Node::Kind::call;
        n.text = text_.substr(pos_, name_end - pos_);
        // An unknown name still compiles; the null builtin is reported only at evaluation, and a
        // hook may still answer the call.
        n.builtin = find_builtin(n.text);
        pos_ = name_end + 1;
        // $f() gets no parts at all rather than one empty argument.
        if (pos_ < text_.size() && text_[pos_] == ')') {
            ++pos_;
            seq.push_back(std::move(n));
            return true;
        }
        for (;;) {
            n.parts.emplace_back();
            if (!sequence(n.parts.back(), Context::argument, depth + 1)) {
                if (error_.message.empty()) fail(start, "unterminated ( of $" + n.text);
                return false;
            }
            // sequence answered true, so pos_ is on a ',' or ')' inside the text; after a ','
            // another argument always follows, so $f(a,) has two arguments, the second empty.
            if (text_[pos_++] == ')') break;
        }
        seq.push_back(std::move(n));
        return true;
    }

    // A view of the caller's text, read only during parse_all.
    std::string_view text_;
    size_t pos_ = 0;
    ScriptError error_;
};

// The hook's view of the output: what it sets or adds lands after `mark`, and a declined
// call is undone.
class HookOut final : public string_out {
public:
    explicit HookOut(std::string& out) : out_(out), mark_(out.size()) {}
    // Replaces only what the hook wrote, keeping the output of earlier nodes that lies before
    // mark_.
    void set_string(const char* text, size_t len) override {
        out_.resize(mark_);
        out_.append(text, len);
    }
    void add_string(const char* text, size_t len) override { out_.append(text, len); }
    void undo() { out_.resize(mark_); }

private:
    std::string& out_;
    size_t mark_;
};

// Holds the track and hook for one evaluation; run, node and the argument adapters recurse through
// the same object.
class Evaluator {
public:
    Evaluator(const TrackView& track, titleformat_hook* hook) : track_(track), hook_(hook) {}

    bool run(const Sequence& seq, std::string& out) {
        bool found = false;
        // node is called first, so every node runs and appends its output even after an earlier
        // one was found; the result is true when any node found.
        for (const Node& n : seq) found = node(n, out) || found;
        return found;
    }

private:
    bool node(const Node& n, std::string& out) {
        switch (n.kind) {
            // Plain text is output but never makes anything found.
            case Node::Kind::text: out.append(n.text); return false;
            case Node::Kind::field: return field(n, out);
            case Node::Kind::section: {
                size_t mark = out.size();
                if (run(n.parts[0], out)) return true;
                // Nothing inside was found, so everything the section wrote is cut, including its
                // literal text and any '?' of missing fields: [%a% - ] with a missing gives
                // nothing.
                out.resize(mark);
                return false;
            }
            case Node::Kind::call: return call(n, out);
        }
        return false;
    }

    bool field(const Node& n, std::string& out) {
        if (hook_) {
            HookOut hooked(out);
            bool found = false;
            // When the hook answers true its found flag stands; otherwise whatever it wrote is
            // removed and the field is read from the track.
            if (hook_->process_field(hooked, n.text.data(), n.text.size(), found)) return found;
            hooked.undo();
        }
        std::string scratch;
        std::string_view value;
        if (field_value(n.field, track_, scratch, value)) {
            out.append(value);
            return true;
        }
        // A missing field outputs '?' and is not found; inside a section that '?' is removed
        // again.
        out.push_back('?');
        return false;
    }

    // Arguments evaluated each time they are asked for (the built-ins ask once).
    class DirectArgs final : public FunctionArgs {
    public:
        DirectArgs(Evaluator& e, const std::vector<Sequence>& parts) : e_(e), parts_(parts) {}
        size_t count() const override { return parts_.size(); }
        // Evaluates straight into the caller's output, with no copy.
        bool eval(size_t i, std::string& out) override { return e_.run(parts_[i], out); }

    private:
        Evaluator& e_;
        const std::vector<Sequence>& parts_;
    };

    // Arguments evaluated once, on first request, for the hook and then the built-in.
    class CachedArgs final : public FunctionArgs, public titleformat_hook_function_params {
    public:
        // One slot per argument, none done yet, so no argument is evaluated unless the hook or the
        // built-in asks for it.
        CachedArgs(Evaluator& e, const std::vector<Sequence>& parts) : e_(e), parts_(parts), values_(parts.size()) {}
        size_t count() const override { return parts_.size(); }
        bool eval(size_t i, std::string& out) override {
            const Value& v = value(i);
            out.append(v.text);
            return v.found;
        }
        size_t get_param_count() override { return parts_.size(); }
        void get_param(size_t index, const char*& text, size_t& len) override {
            // An index past the end answers an empty text; otherwise the pointer refers to the
            // cached text, which is not changed once evaluated.
            if (index >= parts_.size()) {
                text = "";
                len = 0;
                return;
            }
            const Value& v = value(index);
            text = v.text.c_str();
            len = v.text.size();
        }

    private:
        struct Value {
            bool done = false;
            bool found = false;
            std::string text;
        };
        // Evaluates argument i at most once; later requests from the hook or the built-in reuse
        // its text and found flag.
        const Value& value(size_t i) {
            Value& v = values_[i];
            if (!v.done) {
                v.found = e_.run(parts_[i], v.text);
                v.done = true;
            }
            return v;
        }
        Evaluator& e_;
        const std::vector<Sequence>& parts_;
        std::vector<Value> values_;
    };

    bool call(const Node& n, std::string& out) {
        if (hook_) {
            // Cached arguments mean that arguments the hook evaluated before declining are not
            // evaluated a second time by the built-in.
            CachedArgs args(*this, n.parts);
            HookOut hooked(out);
            bool found = false;
            if (hook_->process_function(hooked, n.text.data(), n.text.size(), args, found)) return found;
            hooked.undo();
            // The hook's output is removed before the built-in writes.
            return builtin(n, args, out);
        }
        DirectArgs args(*this, n.parts);
        return builtin(n, args, out);
    }

    static bool builtin(const Node& n, FunctionArgs& args, std::string& out) {
        if (!n.builtin) {
            out.append("[UNKNOWN FUNCTION]");
            return false;
        }
        // Evaluated arguments are not checked here, only their count; n.text keeps the name as
        // written, so the message shows $IF when the script wrote $IF.
        if (args.count() < n.builtin->min_args || args.count() > n.builtin->max_args) {
            out.append("[INVALID $").append(n.text).append(" SYNTAX]");
            return false;
        }
        return n.builtin->run(args, out);
    }

    const TrackView& track_;
    titleformat_hook* hook_;
};

}  // namespace

// Defined here, where Node is complete, because destroying root_ destroys Node objects.
Script::Script() = default;
Script::~Script() = default;

// On failure no Script is built and error holds the first failure found.
std::unique_ptr<Script> Script::compile(std::string_view text, ScriptError& error) {
    auto root = Parser(text).parse_all(error);
    if (!root) return nullptr;
    auto script = std::make_unique<Script>();
    script->root_ = std::make_unique<Sequence>(std::move(*root));
    return script;
}

// All evaluation state lives in a temporary Evaluator; the Script itself is only read.
bool Script::evaluate(const TrackView& track, titleformat_hook* hook, std::string& out) const {
    return Evaluator(track, hook).run(*root_, out);
}

// Text pieces view the nodes' own strings and stay valid only while the Script lives; when it
// answers false, out keeps the pieces gathered before the section or call.
bool Script::flat_pieces(std::vector<Piece>& out) const {
    out.clear();
    for (const Node& n : *root_) {
        if (n.kind == Node::Kind::text)
            out.push_back({n.text, nullptr});
        else if (n.kind == Node::Kind::field)
            out.push_back({{}, &n.field});
        else
            return false;
    }
    return true;
}

// An empty script, or one with any text beside the field, answers null.
const FieldRef* Script::single_field() const {
    if (root_->size() != 1 || root_->front().kind != Node::Kind::field) return nullptr;
    return &root_->front().field;
}

}  // namespace orvex::core
