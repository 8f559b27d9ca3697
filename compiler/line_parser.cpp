/*
 * Reads the content of one source line by moving the cursor `_at` over a view of it. `pieces()` is
 * the main loop: it gathers plain text until a stop or a byte that begins something else, then
 * lets `read_piece()` handle the glue, divert, thread, tag or braces found there. The inside of
 * braces is located by offset first, then read by a nested parser over that slice, which may call
 * `pieces()` again. A nested parser has its own cursor and failure flag, so its maker must move
 * past the slice and decide whether a failure counts.
 */
#include "compiler/line_parser.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>

#include "compiler/alternative_keyword.h"
#include "compiler/content_rules.h"

namespace ink::compiler {

using namespace syntax;

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Trims the two ends of a tag's content. Just the outermost pieces are touched, and only if they
// are text, so spaces next to inner braces stay.
void trim_pieces(std::vector<piece>& pieces) {
    if (pieces.empty()) return;
    if (auto* front = pieces.front().as<text_piece>()) {
        std::string_view& t = front->text;
        std::size_t first = t.find_first_not_of(" \t");
        // All-blank text gives npos; the whole view is then removed and the emptied piece erased,
        // which may leave no pieces at all.
        t.remove_prefix(first == std::string_view::npos ? t.size() : first);
        if (t.empty()) pieces.erase(pieces.begin());
    }
    drop_line_end_space(pieces);
}

}  // namespace

void drop_line_end_space(std::vector<piece>& pieces) {
    auto* back = pieces.empty() ? nullptr : pieces.back().as<text_piece>();
    if (!back) return;
    std::string_view& t = back->text;
    std::size_t last = t.find_last_not_of(" \t");
    // For `ab  ` the last kept index is 1, so the view shrinks to 2 bytes. The source line itself
    // is not changed.
    t = t.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (t.empty()) pieces.pop_back();
}

line_parser::line_parser(source_set& sources, parse_storage storage, std::string_view text, position start)
    : _sources(sources),
      _storage(storage),
      _text(text),
      _start(start) {
}

// Bytes from 0x80 up count, so a UTF-8 letter of several bytes stays within one word. The cast
// matters because plain `char` may be negative. A word may begin with a digit, and the '\0' that
// `peek()` gives at the end is refused, which ends scans.
bool line_parser::is_identifier_byte(char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 0x80;
}

// The offset is clamped because the cursor can stand past the end, as after a trailing backslash.
position line_parser::position_at(std::size_t offset) const {
    return _start.right_by(std::min(offset, _text.size()));
}

// Only a parser's first error is reported. A quiet parser still sets `_failed`, which is how its
// maker learns that the attempt did not read.
void line_parser::error(std::size_t offset, std::string message) {
    if (!_failed && !_quiet) _sources.error(position_at(offset), std::move(message));
    _failed = true;
}

void line_parser::skip_space() {
    while (_at < _text.size() && is_space(_text[_at])) ++_at;
}

std::string_view line_parser::identifier() {
    std::size_t from = _at;
    while (_at < _text.size() && is_identifier_byte(_text[_at])) ++_at;
    return _text.substr(from, _at - from);
}

// The words and their dots are the line's bytes as written: one view.
std::string_view line_parser::dotted_name() {
    std::size_t from = _at;
    if (identifier().empty()) return {};
    // A dot is taken only when a word follows, so in `a.b.` the name is `a.b` and the last dot is
    // left for the caller.
    while (peek() == '.' && is_identifier_byte(peek(1))) {
        ++_at;
        identifier();
    }
    return _text.substr(from, _at - from);
}

// `open` must be the offset of a `{`, so that the depth starts at 1. In `{a{b}c}` the depth is 2
// at offset 2, 1 again at 4 and 0 at 6, which is returned.
std::size_t line_parser::matching_brace(std::size_t open) const {
    int depth = 0;
    for (std::size_t i = open; i < _text.size(); ++i) {
        char c = _text[i];
        if (c == '\\') {
            // Step over the escaped byte, so that `\{` and `\}` do not count.
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) return i;
        }
    }
    return std::string_view::npos;
}

// The three kinds of bracket share one depth: in `a(b|c)|d` the bar at 3 is passed over and the
// one at 6 found. A closing bracket with no opener leaves the depth at 0.
std::size_t line_parser::find_top_level(char wanted, std::size_t from, std::size_t to) const {
    int depth = 0;
    for (std::size_t i = from; i < to && i < _text.size(); ++i) {
        char c = _text[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        // Tested before the depth changes, so an opening bracket can itself be the byte wanted.
        if (depth == 0 && c == wanted) return i;
        if (c == '{' || c == '(' || c == '[') ++depth;
        if ((c == '}' || c == ')' || c == ']') && depth > 0) --depth;
    }
    return std::string_view::npos;
}

namespace {

// A set of bytes, asked about once for every byte of plain text.
class byte_set {
public:
    explicit byte_set(std::string_view bytes) {
        for (char c : bytes) add(c);
    }
    void add(char c) {
        const auto u = static_cast<unsigned char>(c);
        // The upper bits of the byte pick the word and the lower six the bit: `{` is 123, so word
        // 1, bit 59.
        _bits[u >> 6] |= std::uint64_t{1} << (u & 63);
    }
    bool has(char c) const {
        const auto u = static_cast<unsigned char>(c);
        return (_bits[u >> 6] >> (u & 63)) & 1;
    }

private:
    std::uint64_t _bits[4] = {};
};

// The bytes at which plain text may end: the stops, and the starts of an
// escape, glue, a divert, inline logic or a tag.
byte_set text_ends(std::string_view stops) {
    byte_set ends(stops);
    for (char c : std::string_view("\\<-{}#")) ends.add(c);
    return ends;
}

// Pieces are gathered in buffers reused from line to line (one per pieces()
// call in progress, as calls nest), then moved into a vector of exactly
// their number: a large story keeps every line's pieces, and growing each
// line's vector from nothing cost several allocations per line.
class piece_buffers {
public:
    std::unique_ptr<std::vector<piece>> take() {
        if (_spare.empty()) return std::make_unique<std::vector<piece>>();
        // The buffer leaves the spare list while in use, so a nested `pieces()` call gets a
        // different one.
        std::unique_ptr<std::vector<piece>> buffer = std::move(_spare.back());
        _spare.pop_back();
        return buffer;
    }
    void give_back(std::unique_ptr<std::vector<piece>> buffer) {
        // Clearing destroys the pieces but keeps the capacity for the next line.
        buffer->clear();
        _spare.push_back(std::move(buffer));
    }

private:
    std::vector<std::unique_ptr<std::vector<piece>>> _spare;
};

// One list per thread, so taking and returning buffers needs no lock.
thread_local piece_buffers spare_piece_buffers;

struct piece_buffer_lease {
    std::unique_ptr<std::vector<piece>> buffer = spare_piece_buffers.take();
    // Returned by the destructor, so each way out of `pieces()` gives the buffer back.
    ~piece_buffer_lease() { spare_piece_buffers.give_back(std::move(buffer)); }
};

}  // namespace

namespace {

// The text piece being read: a run of the line as written, viewed in place,
// until an escape (or a byte skipped after an error) makes it differ from
// the line; from then on a copy, which the text store keeps.
class text_run {
public:
    bool empty() const { return _changed ? _copy.empty() : _from == _to; }
    // Bytes [from, to) of the line.
    void add(std::string_view line, std::size_t from, std::size_t to) {
        // An empty run starts afresh here. One that ends exactly at `from` just grows; after a gap
        // the bytes no longer adjoin, so the run must become a copy.
        if (!_changed && _from == _to) _from = _to = from;
        if (!_changed && _to == from) {
            _to = to;
            return;
        }
        change(line);
        _copy.append(line, from, to - from);
    }
    void add_escaped(std::string_view line, char c) {
        // In `ab\#c` the run [0,2) is copied as `ab`, `#` is appended without its backslash, and
        // `c` follows, giving `ab#c`.
        change(line);
        _copy += c;
    }
    std::string_view take(std::string_view line, text_store& texts) {
        // The copy goes to the text store because `_copy` is cleared just below and reused for the
        // next run.
        std::string_view text = _changed ? texts.keep(_copy) : line.substr(_from, _to - _from);
        _changed = false;
        _copy.clear();
        _from = _to = 0;
        return text;
    }

private:
    void change(std::string_view line) {
        if (_changed) return;
        _copy.assign(line, _from, _to - _from);
        _changed = true;
    }

    std::size_t _from = 0, _to = 0;  // the run as written, while unchanged
    bool _changed = false;
    std::string _copy;
};

}  // namespace

std::vector<piece> line_parser::pieces(std::string_view stops, bool allow_tags) {
    // Each nested parser is one level deeper than its maker, so this check bounds the recursion.
    // Moving the cursor to the end stops the caller from reading on.
    if (_depth > max_depth) {
        error(_at, "this is nested too deeply");
        _at = _text.size();
        return {};
    }
    piece_buffer_lease lease;
    std::vector<piece>& out = *lease.buffer;
    text_run text;
    const byte_set ends = text_ends(stops);
    std::size_t text_start = _at;
    auto flush = [&] {
        if (!text.empty()) out.push_back(piece{position_at(text_start), text_piece{text.take(_text, _storage.texts)}});
    };
    while (!at_end()) {
        char c = peek();
        // Stops are tested first, so they win over any other meaning of the byte. The cursor is
        // left on the stop for the caller.
        if (stops.find(c) != std::string_view::npos) break;
        if (text.empty()) text_start = _at;
        if (c == '\\') {
            // A backslash as the last byte adds nothing and leaves the cursor one past the end,
            // which `at_end()` and `position_at()` allow for.
            if (_at + 1 < _text.size()) text.add_escaped(_text, _text[_at + 1]);
            _at += 2;
        } else if (c == '}') {
            // Matched braces are consumed whole by `read_piece()`, so a `}` met here has no
            // partner. It is dropped and the text goes on around it.
            error(_at, "unexpected '}' without a matching '{'");
            ++_at;
        } else if (starts_piece(allow_tags)) {
            // The text so far must go out first to keep the pieces in source order.
            flush();
            if (!read_piece(out, stops)) break;
        } else {
            // Plain text runs up to the next byte that may mean something.
            std::size_t end = _at + 1;
            while (end < _text.size() && !ends.has(_text[end])) ++end;
            // A byte in `ends` need not start a piece: `a-b` is added as [0,1) and then [1,3),
            // which `text_run` joins into one view.
            text.add(_text, _at, end);
            _at = end;
        }
    }
    flush();
    return std::vector<piece>(std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
}

bool line_parser::starts_piece(bool allow_tags) const {
    switch (peek()) {
        case '<':
            // Outside inline logic `<-` is plain text to this parser.
            return peek(1) == '>' || (peek(1) == '-' && _in_logic);
        case '-':
            return peek(1) == '>';
        case '{':
            return true;
        case '#':
            return allow_tags;
        default:
            return false;
    }
}

// Glue, a divert, a thread, inline logic or a tag, at the cursor; false when
// the rest of the text cannot be read.
bool line_parser::read_piece(std::vector<piece>& out, std::string_view stops) {
    const position where = here();
    switch (peek()) {
        case '<':
            if (peek(1) == '-') {
                out.push_back(thread());
            } else {
                out.push_back(piece{where, glue_piece{}});
                _at += 2;
            }
            return true;
        case '-':
            out.push_back(make_piece(_storage.nodes, where, divert_piece{divert()}));
            return true;
        case '{': {
            // The closing brace is found before anything inside is read. `inline_logic()` works by
            // offsets and does not move this cursor, hence the jump to `close + 1`.
            std::size_t close = matching_brace(_at);
            if (close == std::string_view::npos) {
                error(_at, "this '{' is never closed on its line");
                _at = _text.size();
                return false;
            }
            out.push_back(inline_logic(_at, close));
            _at = close + 1;
            return true;
        }
        // Only `#` is left, since `starts_piece()` must have returned true before this call.
        default:
            out.push_back(tag(stops));
            return true;
    }
}

piece line_parser::tag(std::string_view stops) {
    const position where = here();
    ++_at;  // '#'
    std::string tag_stops(stops);
    // A further `#` ends this tag, so `# a # b` makes two. The caller's stops still apply, and the
    // cursor is left on whichever was met.
    tag_stops += '#';
    std::vector<piece> content = pieces(tag_stops, false);
    trim_pieces(content);
    return make_piece(_storage.nodes, where, tag_piece{std::move(content)});
}

// `<- name(arguments)` inside a branch or an element.
piece line_parser::thread() {
    const position where = here();
    thread_piece thread;
    _at += 2;  // "<-"
    skip_space();
    if (!is_identifier_byte(peek())) {
        // The piece is still made, with an empty target, and reading goes on after the arrow.
        error(_at, "expected a knot or stitch to run as a thread after '<-'");
    } else {
        thread.target.push_back(divert_step());
    }
    return make_piece(_storage.nodes, where, std::move(thread));
}

// The start position is moved along with the slice, so nested errors point into the real line.
// Quietness is inherited: inside a quiet attempt `as_this` reports nothing either. `_in_logic` is
// not passed on.
line_parser line_parser::nested(std::size_t from, std::size_t to, quietness quiet) const {
    line_parser sub(_sources, _storage, _text.substr(from, to - from), position_at(from));
    sub._quiet = quiet == quietness::quiet || _quiet;
    sub._depth = _depth + 1;
    sub._chain_depth = _chain_depth;
    return sub;
}

// This parser's cursor stays where it was; just the failure is carried over.
std::vector<piece> line_parser::sub_pieces(std::size_t from, std::size_t to, std::string_view stops) {
    line_parser sub = nested(from, to, quietness::as_this);
    std::vector<piece> result = sub.pieces(stops, false);
    if (sub.failed()) _failed = true;
    return result;
}

// Gives one element more than there are top-level bars: `a||b` makes three, the middle one empty,
// and an empty range makes one empty element.
std::vector<std::vector<piece>> line_parser::split_elements(std::size_t from, std::size_t to) {
    std::vector<std::vector<piece>> elements;
    std::size_t start = from;
    for (;;) {
        std::size_t bar = find_top_level('|', start, to);
        std::size_t end = bar == std::string_view::npos ? to : bar;
        line_parser sub = nested(start, end, quietness::as_this);
        sub._in_logic = true;
        std::vector<piece> element = sub.pieces({}, false);
        if (sub.failed()) _failed = true;
        // `{ cond: -> there }`: the space before a divert that opens a branch
        // is layout, not text to print.
        if (element.size() > 1 && is_blank_piece(element[0]) && element[1].is<divert_piece>()) {
            element.erase(element.begin());
        }
        elements.push_back(std::move(element));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return elements;
}

// Tries the readings in a fixed order: a leading mark, what stands before a top-level colon, a
// bar, then a plain value. The colon must come before the bar, or `{x: a|b}` would be a sequence.
piece line_parser::inline_logic(std::size_t open, std::size_t close) {
    const position where = position_at(open);
    std::size_t first = open + 1;
    while (first < close && is_space(_text[first])) ++first;
    if (first == close) return piece{where, text_piece{}};  // `{}` prints nothing
    char c = _text[first];
    // The mark is taken before any expression is tried, so `{!x}` is a once-only alternative and
    // not a negated value.
    if (c == '&' || c == '!' || c == '~') {
        const alternative_kind kind = c == '&'   ? alternative_kind::cycle
                                      : c == '!' ? alternative_kind::once
                                                 : alternative_kind::shuffle;
        return make_piece(_storage.nodes, where, alternative_piece{kind, split_elements(first + 1, close)});
    }
    std::size_t colon = find_top_level(':', first, close);
    if (colon != std::string_view::npos) {
        if (std::optional<alternative_kind> kind = alternative_keyword(_text.substr(first, colon - first))) {
            return make_piece(_storage.nodes, where, alternative_piece{*kind, split_elements(colon + 1, close)});
        }
        // Read quietly, because a colon may simply be part of the text. If this fails, nothing is
        // reported and the later readings get their turn.
        line_parser condition = nested(first, colon, quietness::quiet);
        expression_ptr e = condition.whole_expression();
        if (!condition.failed()) {
            conditional_piece conditional{std::move(e), split_elements(colon + 1, close)};
            if (conditional.branches.size() > 2)
                error(colon, "an inline conditional has at most two branches: '{condition: yes|no}'");
            return make_piece(_storage.nodes, where, std::move(conditional));
        }
    }
    // A bar at the top level makes a sequence, before any reading as an
    // expression: `{a||b}` has an empty element between `a` and `b`.
    if (find_top_level('|', first, close) != std::string_view::npos) {
        return make_piece(_storage.nodes, where, alternative_piece{alternative_kind::sequence, split_elements(first, close)});
    }
    line_parser whole = nested(first, close, quietness::quiet);
    expression_ptr e = whole.whole_expression();
    if (!whole.failed()) return piece{where, value_piece{std::move(e)}};
    // Report the expression's own error.
    line_parser loud = nested(first, close, quietness::as_this);
    piece p{where, value_piece{loud.whole_expression()}};
    // The nested parser has its own flag, so its failure is copied here without losing an earlier
    // one.
    _failed = _failed || loud.failed();
    return p;
}

// `-> a -> b` gives two steps; `-> a ->` gives one step and `ends_with_tunnel`; `->-> a` gives
// `tunnel_return` and one step; a bare `->` gives an empty chain with neither flag.
divert_chain line_parser::divert() {
    divert_chain chain;
    _at += 2;  // "->"
    if (peek() == '-' && peek(1) == '>') {
        _at += 2;
        chain.tunnel_return = true;
        skip_space();
        if (is_identifier_byte(peek())) chain.steps.push_back(divert_step());
        return chain;
    }
    for (;;) {
        skip_space();
        if (!is_identifier_byte(peek())) {
            if (!chain.steps.empty()) chain.ends_with_tunnel = true;
            return chain;
        }
        chain.steps.push_back(divert_step());
        std::size_t after = _at;
        skip_space();
        if (peek() == '-' && peek(1) == '>') {
            if (peek(2) == '-' && peek(3) == '>') {
                // `-> t ->->`: t is called as a tunnel, and once it returns
                // the `->->` (the next piece) returns from this tunnel.
                chain.ends_with_tunnel = true;
                return chain;
            }
            _at += 2;
            continue;
        }
        // Give back the spaces after the last step, so that text following the divert keeps them.
        _at = after;
        return chain;
    }
}

divert_step line_parser::divert_step() {
    // Qualified because inside this method the plain name means the method itself.
    syntax::divert_step step;
    step.where = here();
    step.path = dotted_name();
    std::size_t after = _at;
    skip_space();
    if (peek() == '(') {
        std::vector<expression_ptr> passed = arguments();
        // An empty list is not stored, so `passed` stays null unless there is at least one
        // argument.
        if (!passed.empty()) step.passed = std::make_unique<std::vector<expression_ptr>>(std::move(passed));
    } else {
        _at = after;
    }
    return step;
}

// Matches a bare prefix, so `<` also accepts the start of `<=`; a longer token has to be tried
// first. Leading space stays skipped even when the answer is false.
bool line_parser::accept(std::string_view token) {
    skip_space();
    if (_text.substr(_at, token.size()) != token) return false;
    _at += token.size();
    return true;
}

bool line_parser::accept_word(std::string_view word) {
    skip_space();
    if (_text.substr(_at, word.size()) != word) return false;
    // The byte after the word must not continue it: `not` is refused at the start of `nothing`.
    if (is_identifier_byte(peek(word.size()))) return false;
    _at += word.size();
    return true;
}

}  // namespace ink::compiler
