#pragma once
// Counts of a story's parts, for authors tracking their work
// (`fernhollow-inkc --stats`).
//
// A word is a run of bytes between spaces or tabs that holds at least one
// letter or digit (any non-ASCII character but the punctuation of U+2000 to
// U+207F counts as a letter), so "—" or "..." on its own is no word and
// "don't", "don’t" and "well-known" are one each. Words are
// counted in the prose a reader can be shown: text lines, choice text (menu
// and printed parts), and every branch of conditionals and alternatives,
// inline or on lines of their own; tags, comments, logic and string literals
// in expressions are not prose. Text is counted stretch by stretch, a stretch
// ending at any inline logic (a word split by `{...}` counts twice).
//
// A passage is what the story prints between two places where a reader
// arrives: the top of the story, the start of a knot or stitch, a gather, and
// a chosen choice (its printed text and the content under it). Its length is
// the most words a reader can see in it: of a conditional or alternative,
// only its longest branch counts. Choice menus are not part of a passage, and
// a function's text is part of its caller's passage, so it counts towards the
// words but makes no passage of its own. Of passages of equal length the
// first in source order is the longest.

#include <cstddef>
#include <string>

#include "compiler/syntax.h"

namespace ink::compiler {

struct story_statistics {
    std::size_t words = 0;
    std::size_t knots = 0;
    std::size_t stitches = 0;
    std::size_t functions = 0;
    std::size_t choices = 0;
    std::size_t gathers = 0;
    std::size_t variables = 0;               // global variables (VAR); constants and lists are not counted
    std::size_t longest_passage_words = 0;   // 0 when the story prints no prose
    syntax::position longest_passage_where;  // where it starts
    std::string longest_passage_file;        // the name of the file it lies in, as diagnostics show it
    std::string longest_passage_flow;        // "knot", "knot.stitch" or a top-level "stitch"; empty at the top level

    // One "name: value" line each, in the order of the fields; the longest
    // passage as "N words at FILE:LINE (knot.stitch)", with "top level" for
    // the story's top-level content, or "0 words" alone.
    std::string to_string() const;
};

// The counts of everything in `story`, but for `longest_passage_file`, which
// only the caller, knowing the file names, can fill in.

story_statistics count_statistics(const syntax::story& story);

}  // namespace ink::compiler
